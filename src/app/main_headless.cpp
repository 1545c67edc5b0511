/*
 * Runs the main sequence under the platform's headless front end.
 */
#include "app/main_sequence.h"
#include "platform/front_ends.h"

int main(int argc, char** argv) {
  return quazmir::RunHeadless(argc, argv, quazmir::RunMainSequence);
}
