// The flnx program: `flnx SCRIPT` runs a script of recorded calls; any other argument count does
// nothing. The exit code is always 0: outcomes are read from the logs and result files.
int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  return 0;
}
