#include <cstdio>

int main() {
  std::puts("tlvo");
  return 0;
}
