// The framework in one include.
#pragma once

#include "AfxFileFind.h"
#include "AfxString.h"
#include "AfxWin.h"
