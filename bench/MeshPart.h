#pragma once
// A RYN file of one part whose level 0 holds `count` triangles in strips (or `count` points), in ten sets
// of primitives of 1,000 each; for benchmarks that read such a part.
#include <string>
#include <vector>

#include "ryntk/RynkCADExporter.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkShape.h"

namespace bench_mesh
{
constexpr int kPerPrimitive = 1000;
constexpr int kSets = 10;

// The vertices written, -1 when the file was not saved.
inline long long WritePart(const std::string& path, int count, bool points)
{
    RynkEntityFactory::init(0, 0, nullptr);
    RynkPart* part = RynkEntityFactory::createPart(RynkString("Mesh"));
    part->setUnits(RynkUnitsMillimeters);
    const int primitives = count / kPerPrimitive;
    const int vertices = points ? kPerPrimitive : kPerPrimitive + 2;
    std::vector<float> xyz(3 * static_cast<std::size_t>(vertices));
    long long total = 0;
    for (int s = 0; s < kSets; ++s)
    {
        RynkShape* shape = rynkCreateShape(points ? RynkTypeId::PointSet : RynkTypeId::TriStripSet);
        for (int p = s; p < primitives; p += kSets)
        {
            for (int v = 0; v < vertices; ++v)
            {
                xyz[3 * v] = static_cast<float>(v / 2);
                xyz[3 * v + 1] = static_cast<float>(p + v % 2);
                xyz[3 * v + 2] = static_cast<float>((v * 7 + p) % 13);
            }
            shape->addPrimitive(xyz.data(), vertices);
            total += vertices;
        }
        part->addShape(0, shape);
        shape->unref();
    }
    RynkCADExporter* exporter = RynkEntityFactory::createCADExporter();
    const bool saved = exporter->exportHierarchy(part, RynkString(path.c_str()));
    exporter->unref();
    part->unref();
    RynkEntityFactory::fini();
    return saved ? total : -1;
}
} // namespace bench_mesh
