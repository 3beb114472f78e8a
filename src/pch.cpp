// Compiled only to build the shared precompiled header.
#include "pch.h"
