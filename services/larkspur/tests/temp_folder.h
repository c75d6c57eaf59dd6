// The larkspur tests' temporary folder and file helpers.
#ifndef LARKSPUR_TESTS_TEMP_FOLDER_H
#define LARKSPUR_TESTS_TEMP_FOLDER_H

#include "nettle.h"
#include "test_folder.h"

#endif
