// The baseline for the self-test process's instruction count: a program that
// does nothing, linked against the same libraries.
int main() {
  return 0;
}
