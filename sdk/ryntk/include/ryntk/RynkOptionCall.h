#pragma once
#include <vector>

#include "ryntk/RynkString.h"

// One option call made on an importer or exporter, kept in the order of the calls so that they can be
// read back.
struct RynkOptionCall
{
    enum Operation
    {
        // Importer.
        ShapeLoadOption,
        BrepLoadOption,
        AssemblyOption,
        PMIOption,
        ULPLoadOption,
        // Exporter.
        Option,
        NumLevelsOfDetail,
        TessParams,
        SeamSewingTolerance,
        AdvancedCompressionLevel,
        Precision,
        OutputDirectory,
        CommonPartsDirectory,
        StatusCallback
    };
    explicit RynkOptionCall(Operation op) : operation(op) {}
    Operation operation;
    int first = 0;     // the integer value (level index for TessParams)
    int second = 0;    // the second integer, where the call has one
    double real = 0.0; // the float value
    RynkString text;   // the directory
};

using RynkOptionCalls = std::vector<RynkOptionCall>;
