// Attribute notes, bundle and dressing notes and coordinate notes: notes that print attributes or
// coordinates of what they point at.
#include "pmi_writer/CodeTable.h"
#include "pmi_writer/RYNPMIWriterNew.h"
#include "ryntk/RynkPMIEntity.h"
#include "varnel60/Schema.h"
#include "writer/RYNWriter.h"

namespace rynadapter
{
using varnel_api::Object;
using varnel_api::Result;
using varnel_api::String;
using namespace varnel60;

namespace
{
// A type without a row here leaves the entity's type unwritten.
const CodeRow<eAnn3DBundleOrDressingNote> kBundleDressingTypes[] = {{eAnn3DBundleOrDressingNoteBundleNote, 0},
                                                                    {eAnn3DBundleOrDressingNoteDressingNote, 1}};

// Shared by the three note converters below. A standard that is absent or has no toolkit code
// leaves the entity as it was.
template <typename H, typename T> void WriteStandard(const H* from, T* to)
{
    int code = 0;
    if (from->HasStandard() && RYNPMIWriterNew::GetDimensionStandardCode(from->GetStandard(), code))
        to->setStandard(code);
}

// Takes the writer because the text conversion is its method. Names keep the host's order; a null
// name or one that does not convert is dropped, so later names move up.
template <typename H, typename T> void WriteAttributeNames(RYNPMIWriterNew& w, const H* from, T* to)
{
    RynkString text;
    for (std::size_t i = 0; i < from->NumberOfAttributeNames(); ++i)
        if (const StringField* name = from->GetAttributeName(i))
            if (w.ToToolkit(name->GetContentText(), text))
                to->addAttributeName(text);
}
} // namespace

// Writes the note's standard and attribute names, then the label switch from its display. The
// subtype test comes before the cast, and a mismatch gives a good result with nothing written.
// Refusals by the setters are not reported.
Result RYNPMIWriterNew::ConvertAttributeNote(varnel60::AttributeNote* note, Ann3DDisplay* display,
                                             RynkPMIEntity* entity)
{
    if (!note || !entity || !entity->isOfSubType(RynkPMIAttributeNote::classTypeID))
        return Result();
    auto* to = static_cast<RynkPMIAttributeNote*>(entity);
    WriteStandard(note, to);
    WriteAttributeNames(*this, note, to);
    if (display && display->Is(varnelClassAttributeNoteDisplay))
    {
        const AttributeNoteDisplay* shown = AttributeNoteDisplay::Cast(display);
        // Only true is written; false and absent alike leave the toolkit's setting alone.
        if (shown->HasIncludeLabels() && shown->GetIncludeLabels())
            to->setIncludeLabels(1);
    }
    return Result();
}

// Works like the attribute note, with a type, a location on the curve and a display precision
// added. The note's own values are written even when there is no fitting display.
Result RYNPMIWriterNew::ConvertBundleDressingNote(varnel60::BundleDressingNote* note, Ann3DDisplay* display,
                                                  RynkPMIEntity* entity)
{
    Result result;
    if (!note || !entity || !entity->isOfSubType(RynkPMIBundleDressingNote::classTypeID))
        return result;
    auto* to = static_cast<RynkPMIBundleDressingNote*>(entity);
    WriteStandard(note, to);
    int code = 0;
    if (note->HasType() && FindCode(kBundleDressingTypes, note->GetType(), code))
        to->setType(code);
    if (note->HasLocationOnCurve())
        to->setLocationOnCurve(note->GetLocationOnCurve());
    WriteAttributeNames(*this, note, to);
    if (display && display->Is(varnelClassBundleDressingNoteDisplay))
    {
        const BundleDressingNoteDisplay* shown = BundleDressingNoteDisplay::Cast(display);
        // A refused precision is the one failure this method reports. It does not end the
        // conversion: the label switch below is still written.
        if (shown->HasPrecision())
            CheckSet(to->setPrecision(shown->GetPrecision()), "Failed to convert diameter attribute", result);
        if (shown->HasIncludeLabels() && shown->GetIncludeLabels())
            to->setIncludeLabels(1);
    }
    return result;
}

// Goes through the note's components by a table, then writes the precision, the coordinate system
// and the identifying texts. It returns a good result on every path, so a value that cannot be
// written does not stop the caller from adding the common attributes.
Result RYNPMIWriterNew::ConvertCoordinateNote(varnel60::CoordinateNote* note, Ann3DDisplay* display,
                                              RynkPMIEntity* entity)
{
    if (!note || !entity || !entity->isOfSubType(RynkPMICoordinateNote::classTypeID))
        return Result();
    using H = varnel60::CoordinateNote;
    using T = RynkPMICoordinateNote;
    auto* to = static_cast<T*>(entity);
    WriteStandard(note, to);
    if (note->HasTextBox() && note->GetTextBox())
        to->setTextBox(1);
    // A row holds the nine methods of one component: presence, getter and setter for its switch,
    // its prefix and its suffix. COMPONENT builds the method names from one word, so COMPONENT(X)
    // names HasIncludeX, HasXPrefix and setXSuffix among others. A new component needs one entry
    // here and methods that follow this naming on both classes.
    const struct
    {
        bool (H::*hasInclude)() const;
        bool (H::*getInclude)() const;
        int (T::*setInclude)(int);
        bool (H::*hasPrefix)() const;
        String (H::*getPrefix)() const;
        int (T::*setPrefix)(const RynkString&);
        bool (H::*hasSuffix)() const;
        String (H::*getSuffix)() const;
        int (T::*setSuffix)(const RynkString&);
    } components[] = {
#define COMPONENT(N)                                                                                         \
    {&H::HasInclude##N, &H::GetInclude##N, &T::setInclude##N, &H::Has##N##Prefix, &H::Get##N##Prefix,         \
     &T::set##N##Prefix, &H::Has##N##Suffix, &H::Get##N##Suffix, &T::set##N##Suffix}
        COMPONENT(X), COMPONENT(Y),     COMPONENT(Z), COMPONENT(I), COMPONENT(J), COMPONENT(K),
        COMPONENT(Label), COMPONENT(Level)
#undef COMPONENT
    };
    RynkString text;
    // Switch, prefix and suffix are independent: a component that is not included still gets its
    // prefix and suffix written. The text variable is reused, so it is handed to the setter
    // directly after each conversion.
    for (const auto& c : components)
    {
        if ((note->*c.hasInclude)() && (note->*c.getInclude)())
            (to->*c.setInclude)(1);
        if ((note->*c.hasPrefix)() && ToToolkit((note->*c.getPrefix)(), text))
            (to->*c.setPrefix)(text);
        if ((note->*c.hasSuffix)() && ToToolkit((note->*c.getSuffix)(), text))
            (to->*c.setSuffix)(text);
    }
    if (display && display->Is(varnelClassCoordinateNoteDisplay))
    {
        // The precision is kept by the display, not by the note, so a note without a coordinate
        // note display keeps the toolkit's own precision.
        const CoordinateNoteDisplay* shown = CoordinateNoteDisplay::Cast(display);
        if (shown->HasPrecision())
            to->setPrecision(shown->GetPrecision());
    }
    // The system by the id it was (or will be) exported with; -1 when it has none.
    if (Object* system = note->HasCoordinateSystemURI() ? note->ResolveCoordinateSystemURI() : nullptr)
    {
        // The preset is what gets written when the lookup finds no id. A system that does not
        // resolve never reaches this point and makes no setter call.
        int id = -1;
        RYNWriter::GetIdFromApplicationRef(system, id);
        to->setCoordinateSystemRef(id);
    }
    // Set when present, empty when the text does not convert.
    const struct
    {
        bool (H::*has)() const;
        String (H::*get)() const;
        int (T::*set)(const RynkString&);
    } texts[] = {{&H::HasIdentifier, &H::GetIdentifier, &T::setIdentifier},
                 {&H::HasCategory, &H::GetCategory, &T::setCategory},
                 {&H::HasRevision, &H::GetRevision, &T::setRevision}};
    // Unlike a prefix or suffix, which is skipped when it does not convert, a present text here
    // always reaches its setter. The conversion runs before text is read, as it is the condition
    // of the choice.
    for (const auto& t : texts)
        if ((note->*t.has)())
            (to->*t.set)(ToToolkit((note->*t.get)(), text) ? text : RynkString());
    return Result();
}

} // namespace rynadapter
