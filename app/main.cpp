/*
 * Passes the command line to RunMainBlock and returns its result as the exit code.
 */
#include "MainBlock.h"

int main(int argc, char** argv) {
  return RunMainBlock(argc, argv);
}
