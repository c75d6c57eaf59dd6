// A test's own temporary folder and the small file helpers: the ones the
// foxglove tests already have.
#ifndef LARKSPUR_TESTS_TEMP_FOLDER_H
#define LARKSPUR_TESTS_TEMP_FOLDER_H

#include "../../foxglove/tests/test_folder.h"

using TempFolder = TestFolder;

#endif
