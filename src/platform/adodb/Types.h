#pragma once
// Column types, with the numbers of the original data-access layer (a field's
// Type is compared with them, 205 being long binary).
namespace adodb {

enum DataType : int {
    adSmallInt = 2,  // 16-bit integer
    adInteger = 3,   // 32-bit integer (Long)
    adSingle = 4,
    adDouble = 5,
    adCurrency = 6,
    adDate = 7,              // OLE day number
    adBoolean = 11,          // stored 0 / -1
    adUnsignedTinyInt = 17,  // Byte
    adVarWChar = 202,        // text with a width
    adLongVarWChar = 203,    // memo
    adLongVarBinary = 205,   // long binary
};

}  // namespace adodb
