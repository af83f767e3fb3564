#pragma once

#include <QtGlobal>

namespace ESDK2 {

// The definition of one ACOS3 user file: its file definition block.
struct FileInfo
{
    quint8 index = 0;
    uint FID = 0;
    uint recordLength = 0; // 0 marks a binary file
    uint recordCount = 0;
    uint binaryFileSize = 0;
    uint readSA = 0;
    uint writeSA = 0;
    uint accessFlags = 0;
};

} // namespace ESDK2
