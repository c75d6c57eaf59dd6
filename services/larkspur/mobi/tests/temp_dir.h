// The larkspur tests' temporary folder under the name the MOBI tests use.
#ifndef LARKSPUR_TEST_TEMP_DIR_H
#define LARKSPUR_TEST_TEMP_DIR_H

#include "../../tests/temp_folder.h"

using TempDir = TempFolder;

#endif
