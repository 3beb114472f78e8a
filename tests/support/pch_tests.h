#pragma once
// The test programs' precompiled header: the windows' one and GoogleTest.
#include "pch_widgets.h"
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>
