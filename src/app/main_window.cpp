/*
 * Runs the main sequence in the platform's window, without arguments.
 */
#include "app/main_sequence.h"
#include "platform/front_ends.h"

int main() { return quazmir::RunWindow(quazmir::RunMainSequence); }
