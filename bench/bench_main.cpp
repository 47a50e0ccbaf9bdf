// Benchmark placeholder; replaced by the real benchmark.
int main() { return 0; }
