/*
 * Creates the toolkit importer of a request and passes the importer options on in the constructor.
 * Missing options leave the importer's own setting alone, except for the PMI value, which is
 * worked out from the option list and set whenever there is one.
 */
#include "plugin/RYNImporterSetup.h"

#include "config/ConfigOption.h"
#include "config/OptionSchema.h"
#include "ryntk/RynkCADImporter.h"
#include "ryntk/RynkEntityFactory.h"

namespace rynadapter
{
using varnel_api::String;

namespace
{
bool Holds(const varnel_api::Array<String>& list, const char* element)
{
    return list.IndexOf(String(element)) >= 0;
}

int PMIOptionValue(const ConfigOptionList& options)
{
    String choice;
    GetPMIOption(options, choice);
    if (choice == String("PART_ONLY"))
        return 1;
    if (choice == String("PART_AND_ASM"))
        return 3;
    // For assemblies alone the included representations decide as well: a list with PART but
    // without FILE gives 3, the same as PART_AND_ASM. PART together with FILE, or a missing list,
    // gives 2.
    if (choice == String("ASM_ONLY"))
    {
        const ConfigOption* include = options.Find(String("adapters/RYN/import/IncludeRepresentations"));
        const varnel_api::Array<String> list = include ? include->GetStringArrayValue() : varnel_api::Array<String>();
        return !Holds(list, "FILE") && Holds(list, "PART") ? 3 : 2;
    }
    // A choice that matches none of the three names ends here as 0.
    return 0;
}
} // namespace

RYNImporterSetup::RYNImporterSetup(ConfigOptionList* options, MessageLog* log)
    : RYNBase(options, log), m_setupOptions(options)
{
    m_importer.reset(RynkEntityFactory::createCADImporter());
    RynkCADImporter* importer = GetImporter();
    // A null option list leaves the importer as the toolkit made it; GetImporter still returns it.
    if (!importer || !m_setupOptions)
        return;
    const ConfigOptionList& list = *m_setupOptions;
    if (const ConfigOption* o = list.Find(String("adapters/RYN/RynTk/importer/ShapeLoadOption")))
        importer->setShapeLoadOption(o->GetEnumValue(), 0);
    if (const ConfigOption* o = list.Find(String("adapters/RYN/RynTk/importer/BrepLoadOption")))
    {
        const int value = o->GetEnumValue();
        // Only 0 to 4 are passed through: 3 stays 3, while 7 or -1 becomes 2.
        importer->setBrepLoadOption(value >= 0 && value <= 4 ? value : 2);
    }
    if (const ConfigOption* o = list.Find(String("adapters/RYN/RynTk/importer/AssemblyOption")))
        importer->setAssemblyOption(o->GetEnumValue());
    importer->setPMIOption(PMIOptionValue(list));
    if (const ConfigOption* o = list.Find(String("adapters/RYN/RynTk/importer/ULPLoadOption")))
        importer->setULPLoadOption(o->GetEnumValue());
}

RynkCADImporter* RYNImporterSetup::GetImporter() const
{
    return static_cast<RynkCADImporter*>(m_importer.get());
}

} // namespace rynadapter
