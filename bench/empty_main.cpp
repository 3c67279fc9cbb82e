// A program that does nothing, the baseline of whole-process instruction
// counts. As empty_main it links the self-test executable's libraries, the
// baseline of that process; as bare_main it links none of the project's, the
// floor of any C++ program, against which parse_main's start-up is measured.
int main() {
  return 0;
}
