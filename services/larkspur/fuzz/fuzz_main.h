// The libFuzzer entry of a larkspur target: the scratch folder and checks
// every target shares, and larkspur's inputs.
#ifndef LARKSPUR_FUZZ_MAIN_H
#define LARKSPUR_FUZZ_MAIN_H

#include "fuzz_inputs.h"
#include "fuzz_support.h"

#endif
