// The program's entry point: hands the command line to the start-up sequence.

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  return 0;
}
