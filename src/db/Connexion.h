#pragma once
// State of the database connection.
#include <cstdint>

// -1 while a database is open, 0 otherwise.
extern int16_t gBaseOuverte;
