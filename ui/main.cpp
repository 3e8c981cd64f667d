#include "main_sequence.h"

int main(int argc, char** argv) { return RunKvadrel(argc, argv); }
