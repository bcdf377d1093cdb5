// Notes and the kinds written as notes (balloons, markings), specifications, organisations, measurement
// points and circle centres.
#include "pmi_writer/CodeTable.h"
#include "pmi_writer/RYNPMIWriterNew.h"
#include "ryntk/RynkPMIEntity.h"
#include "varnel60/Schema.h"
#include "writer/RYNWriter.h"

namespace rynadapter
{
using varnel_api::Result;
using varnel_api::String;
using varnel_api::Vector;
using namespace varnel60;

namespace
{
// The tables here turn host values into toolkit codes. The setters run only when FindCode
// succeeds, so a host value without a row leaves the toolkit's value as it was.
const CodeRow<eAnn3DeMarkingEnumType> kMarkingTypes[] = {{eAnn3DeMarkingEnumTypeExportControl, 0},
                                                         {eAnn3DeMarkingEnumTypeProductProprietaryInfo, 1},
                                                         {eAnn3DeMarkingEnumTypeGovernmentSecurityInfo, 2}};
const CodeRow<eAnn3DNoteDisplayEnum> kNoteDisplayTypes[] = {{eAnn3DNoteDisplayEnumFlatToSurface, 0},
                                                            {eAnn3DNoteDisplayEnumFlatToScreen, 1}};
// The three display tables hold the same codes, but each host class has its own enum type, so they
// cannot share one table.
const CodeRow<eAnn3DMeasurementPointDisplay> kPointDisplayTypes[] = {
    {eAnn3DMeasurementPointDisplayFlatToSurface, 0}, {eAnn3DMeasurementPointDisplayFlatToScreen, 1}};
const CodeRow<eAnn3DCircleCentreDisplay> kCentreDisplayTypes[] = {{eAnn3DCircleCentreDisplayFlatToSurface, 0},
                                                                  {eAnn3DCircleCentreDisplayFlatToScreen, 1}};

// A checked cast: a null display or one of another class gives null, and the callers then leave
// out their display settings.
template <typename D> D* DisplayOf(Ann3DDisplay* display, varnelClassId id)
{
    return display && display->Is(id) ? D::Cast(display) : nullptr;
}
} // namespace

// Declared outside the unnamed namespaces because the table is defined elsewhere; inside one, this
// would name a different variable, private to this file. The size here must agree with the
// definition.
extern const CodeRow<eAnn3DDatumOnLeaderEnum> kDatumOnLeaderCodes[2];

namespace
{
// The toolkit calls of one owner of placed texts.
template <typename T> struct PlacedTextCalls
{
    // The tables of calls are filled by position. setOrigin and setDirection have the same
    // signature, so swapping them would compile and silently exchange the two vectors.
    RynkPMIPlacedText* (T::*add)();
    RynkPMIText* (T::*addText)(int);
    int (T::*setOrigin)(int, const double[3]);
    int (T::*setDirection)(int, const double[3]);
};

// Each placed text keeps the host's index, also after a null one; origins are lengths.
template <typename T>
void WritePlacedTexts(RYNPMIWriterNew& w, const varnel_api::Array<Ann3DUserDefinedSymbolText*>& texts, T* to,
                      const PlacedTextCalls<T>& calls, Result& result)
{
    const double f = w.UnitsFactor();
    for (std::size_t i = 0; i < texts.Count(); ++i)
    {
        Ann3DUserDefinedSymbolText* placed = texts[i];
        // The returned pointer is only tested; text, origin and direction are written through the
        // owner by index.
        if (!placed || !(to->*calls.add)())
            continue;
        const int at = static_cast<int>(i);
        if (placed->HasText())
            if (RynkPMIText* made = (to->*calls.addText)(at))
                result.Merge(w.ConvertText(placed->GetText(), made));
        Vector v(0, 0, 0);
        if (placed->HasOrigin())
        {
            placed->GetOrigin(v);
            // Only the origin is scaled. With a factor of 1000, an origin of (0.01, 0, 0) is
            // written as (10, 0, 0), while a direction of (1, 0, 0) stays as it is.
            SetIndexedVector(to, calls.setOrigin, at, v * f);
        }
        if (placed->HasDirection())
        {
            placed->GetDirection(v);
            SetIndexedVector(to, calls.setDirection, at, v);
        }
    }
}
} // namespace

// Notes and user-defined symbols offer the same four calls under different names, so this picks
// the set of calls by the entity's type and leaves the work to WritePlacedTexts. An entity of
// another type, or null, gets nothing and yields an empty result.
Result RYNPMIWriterNew::ConvertPlacedTexts(const varnel_api::Array<Ann3DUserDefinedSymbolText*>& texts,
                                           RynkPMIEntity* entity)
{
    Result result;
    if (entity && entity->isOfSubType(RynkPMINote::classTypeID))
        WritePlacedTexts(*this, texts, static_cast<RynkPMINote*>(entity),
                         PlacedTextCalls<RynkPMINote>{&RynkPMINote::addNoteText, &RynkPMINote::addNoteTextText,
                                                      &RynkPMINote::setNoteTextOrigin,
                                                      &RynkPMINote::setNoteTextDirection},
                         result);
    else if (entity && entity->isOfSubType(RynkPMIUserDefinedSymbol::classTypeID))
    {
        using S = RynkPMIUserDefinedSymbol;
        WritePlacedTexts(*this, texts, static_cast<S*>(entity),
                         PlacedTextCalls<S>{&S::addUserDefinedSymbolText, &S::addUserDefinedSymbolTextText,
                                            &S::setUserDefinedSymbolTextOrigin,
                                            &S::setUserDefinedSymbolTextDirection},
                         result);
    }
    return result;
}

// Also does the common part for balloons and markings, which pass their own entity and a null
// display. Optional fields the host does not have are left alone in the toolkit, and an entity
// that is not a note is left untouched.
Result RYNPMIWriterNew::ConvertNote(varnel60::Note* note, Ann3DDisplay* display, RynkPMIEntity* entity)
{
    Result result;
    if (!note || !entity || !entity->isOfSubType(RynkPMINote::classTypeID))
        return result;
    auto* to = static_cast<RynkPMINote*>(entity);
    // A null text, or one the toolkit does not make, is skipped and the following ones still go
    // on.
    for (std::size_t i = 0; i < note->NumberOfTexts(); ++i)
        if (Ann3DText* text = note->GetText(i))
            if (RynkPMIText* made = to->addText())
                result.Merge(ConvertText(text, made));
    for (std::size_t i = 0; i < note->NumberOfAltTexts(); ++i)
        if (Ann3DText* text = note->GetAltText(i))
            if (RynkPMIText* made = to->addAltText())
                result.Merge(ConvertText(text, made));
    result.Merge(ConvertPlacedTexts(note->GetNoteTexts(), entity));
    // code and text are reused from field to field. Each setter therefore depends on its own
    // conversion having succeeded; without that test a field could receive the value of the one
    // before it.
    int code = 0;
    if (note->HasStandard() && GetDimensionStandardCode(note->GetStandard(), code))
        to->setStandard(code);
    RynkString text;
    if (note->HasIdentifier() && ToToolkit(note->GetIdentifier(), text))
        to->setIdentifier(text);
    if (note->HasCategory() && ToToolkit(note->GetCategory(), text))
        to->setCategory(text);
    if (note->HasRevision() && ToToolkit(note->GetRevision(), text))
        to->setRevision(text);
    if (NoteDisplay* shown = DisplayOf<NoteDisplay>(display, varnelClassNoteDisplay))
    {
        if (shown->HasDisplayType() && FindCode(kNoteDisplayTypes, shown->GetDisplayType(), code))
        {
            // Flat to screen has code 1 and also needs the in-plane property set to "0". Flat to
            // surface has code 0 and gets the display type alone.
            if (code == 1)
                to->addAttrProperty(RynkString("PMITextInPlane"), RynkString("0"), 1);
            to->setDisplayType(code);
        }
        if (shown->HasDatumOnLeader() && FindCode(kDatumOnLeaderCodes, shown->GetDatumOnLeader(), code))
            to->setDatumOnLeader(code);
    }
    // Only a true value is written; a false one is treated like a missing one.
    if (note->HasAllAround() && note->GetAllAround())
        to->setAllAround(1);
    return result;
}

// Writes the note part first and then what only a balloon has, its id and radius. The entity must
// be a balloon, or nothing is written.
Result RYNPMIWriterNew::ConvertBalloon(varnel60::Balloon* balloon, Ann3DDisplay* display, RynkPMIEntity* entity)
{
    Result result;
    if (!balloon || !entity || !entity->isOfSubType(RynkPMIBalloon::classTypeID))
        return result;
    auto* to = static_cast<RynkPMIBalloon*>(entity);
    // The null display skips the note's display settings; the balloon's own display is read below.
    ConvertNote(balloon, nullptr, entity);
    RynkString text;
    if (balloon->HasBalloonId() && ToToolkit(balloon->GetBalloonId(), text))
        to->setBalloonId(text);
    if (BalloonDisplay* shown = DisplayOf<BalloonDisplay>(display, varnelClassBalloonDisplay))
        if (shown->HasRadius())
            to->setRadius(shown->GetRadius() * UnitsFactor());
    return result;
}

// A marking is written as a note plus its type code. The display parameter has no name because it
// is not read.
Result RYNPMIWriterNew::ConvertEMarking(varnel60::Ann3DeMarking* marking, Ann3DDisplay*, RynkPMIEntity* entity)
{
    Result result;
    if (!marking || !entity || !entity->isOfSubType(RynkPMIeMarking::classTypeID))
        return result;
    ConvertNote(marking, nullptr, entity);
    int code = 0;
    // Government security info, for example, is written as 2; a type without a row leaves the
    // entity's type unset.
    if (marking->HasType() && FindCode(kMarkingTypes, marking->GetType(), code))
        static_cast<RynkPMIeMarking*>(entity)->setType(code);
    return result;
}

namespace
{
// Identifier, revision, nomenclature and the first open field: the toolkit keeps one.
template <typename H, typename T> void ConvertNamedSpec(RYNPMIWriterNew& w, H* from, T* to)
{
    // The template relies on method names alone, so it fits any pair of host and toolkit
    // specifications that share them. Callers must have checked the entity's type before casting,
    // as nothing is tested here.
    RynkString text;
    if (from->HasIdentifier() && w.ToToolkit(from->GetIdentifier(), text))
        to->setIdentifier(text);
    if (from->HasRevision() && w.ToToolkit(from->GetRevision(), text))
        to->setRevision(text);
    // The toolkit text is made only when the host has a nomenclature, so a missing one leaves no
    // empty text behind.
    if (from->HasNomenclature())
        if (RynkPMIText* made = to->addNomenclature())
            w.ConvertText(from->GetNomenclature(), made);
    // With three open fields in the host, only the one at index 0 is written.
    if (from->NumberOfOpenFields() > 0 && from->GetOpenField(0))
        if (RynkPMIText* made = to->addOpenField())
            w.ConvertText(from->GetOpenField(0), made);
}
} // namespace

// A null argument or an entity of another type gives the same empty result as a success, so
// callers cannot tell from it that nothing was written.
Result RYNPMIWriterNew::ConvertMaterialSpec(varnel60::MaterialSpec* spec, Ann3DDisplay*, RynkPMIEntity* entity)
{
    if (spec && entity && entity->isOfSubType(RynkPMIMaterialSpec::classTypeID))
        ConvertNamedSpec(*this, spec, static_cast<RynkPMIMaterialSpec*>(entity));
    return Result();
}

// Takes the same path as a material specification, with the same silent return on a mismatch.
Result RYNPMIWriterNew::ConvertProcessSpec(varnel60::ProcessSpec* spec, Ann3DDisplay*, RynkPMIEntity* entity)
{
    if (spec && entity && entity->isOfSubType(RynkPMIProcessSpec::classTypeID))
        ConvertNamedSpec(*this, spec, static_cast<RynkPMIProcessSpec*>(entity));
    return Result();
}

// Writes its fields from two tables of member pointers, because they belong to two classes:
// identifier and revision to the general specification, the name and item fields to the part
// specification. Nomenclature and open fields are not written for this kind.
Result RYNPMIWriterNew::ConvertPartSpec(varnel60::PartSpec* spec, Ann3DDisplay*, RynkPMIEntity* entity)
{
    if (!spec || !entity || !entity->isOfSubType(RynkPMIPartSpec::classTypeID))
        return Result();
    using H = varnel60::PartSpec;
    using T = RynkPMIPartSpec;
    auto* to = static_cast<T*>(entity);
    // Each row holds the test, the getter and the setter of one field. A further text field of the
    // base needs only another row.
    const struct
    {
        bool (Ann3DSpec::*has)() const;
        String (Ann3DSpec::*get)() const;
        int (RynkPMISpec::*set)(const RynkString&);
    } shared[] = {{&Ann3DSpec::HasIdentifier, &Ann3DSpec::GetIdentifier, &RynkPMISpec::setIdentifier},
                  {&Ann3DSpec::HasRevision, &Ann3DSpec::GetRevision, &RynkPMISpec::setRevision}};
    RynkString text;
    // Through the virtual base itself: its members cannot be reached through the part spec's pointer.
    const Ann3DSpec* base = spec;
    // The setters in the shared table are members of RynkPMISpec, so the toolkit side is called
    // through that type as well.
    RynkPMISpec* toBase = to;
    for (const auto& row : shared)
        if ((base->*row.has)() && ToToolkit((base->*row.get)(), text))
            (toBase->*row.set)(text);
    // These members belong to the part specification itself, so the loop below can use spec and to
    // directly.
    const struct
    {
        bool (H::*has)() const;
        String (H::*get)() const;
        int (T::*set)(const RynkString&);
    } own[] = {{&H::HasNameModifier, &H::GetNameModifier, &T::setNameModifier},
               {&H::HasDescriptiveModifier, &H::GetDescriptiveModifier, &T::setDescriptiveModifier},
               {&H::HasItemName, &H::GetItemName, &T::setItemName}};
    for (const auto& row : own)
        if ((spec->*row.has)() && ToToolkit((spec->*row.get)(), text))
            (to->*row.set)(text);
    return Result();
}

// An organisation has nothing beyond what every annotation has.
Result RYNPMIWriterNew::ConvertOrganisation(varnel60::Ann3DOrganisation*, Ann3DDisplay*, RynkPMIEntity*)
{
    // The arguments are not read; the empty result lets this kind go through the same form of call
    // as the others.
    return Result();
}

// Writes the level, the vectors, the coordinated entities and the display type, in that order.
// Failing vectors end the conversion early, while a level that fails is only noted in the result.
Result RYNPMIWriterNew::ConvertMeasurementPoint(varnel60::MeasurementPoint* point, Ann3DDisplay* display,
                                                RynkPMIEntity* entity)
{
    Result result;
    if (!point || !entity || !entity->isOfSubType(RynkPMIMeasurementPoint::classTypeID))
        return result;
    using H = varnel60::MeasurementPoint;
    using T = RynkPMIMeasurementPoint;
    auto* to = static_cast<T*>(entity);
    RynkString text;
    if (point->HasLevel() && ToToolkit(point->GetLevel(), text))
        CheckSet(to->setLevel(text), "Failed to convert level", result);
    // A row holds the name for messages, the test, getter and setter, the failure message, and
    // whether the vector is a length. Only the position is one; the directions must not be scaled.
    const VectorRow<H, T> vectors[] = {
        {"measurement direction", &H::HasMeasurementDirection, &H::GetMeasurementDirection,
         &T::setMeasurementDirection, "Failed to convert measurement direction", false},
        {"coordination direction", &H::HasCoordinationDirection, &H::GetCoordinationDirection,
         &T::setCoordinationDirection, "Failed to convert coordination direction", false},
        {"normal direction", &H::HasNormalDirection, &H::GetNormalDirection, &T::setNormalDirection,
         "Failed to convert normal direction", false},
        {"position", &H::HasPosition, &H::GetPosition, &T::setPosition, "Failed to convert position", true}};
    // On failure the entity keeps what was written so far, but gets no coordinated entities and no
    // display type.
    if (!WriteVectors(point, to, vectors, UnitsFactor(), ObjectLabel(point), result))
        return result;
    ConvertCoordinatedEntities(point, to, result);
    int code = 0;
    if (auto* shown = DisplayOf<MeasurementPointDisplay>(display, varnelClassMeasurementPointDisplay))
        if (shown->HasDisplayType() && FindCode(kPointDisplayTypes, shown->GetDisplayType(), code))
            to->setDisplayType(code);
    return result;
}

// Follows the same order as a measurement point, with the diameter and its override in place of
// the level. These two are written before the vectors, so they remain even when a vector fails.
Result RYNPMIWriterNew::ConvertCircleCentre(varnel60::CircleCentre* centre, Ann3DDisplay* display,
                                            RynkPMIEntity* entity)
{
    Result result;
    if (!centre || !entity || !entity->isOfSubType(RynkPMICircleCentre::classTypeID))
        return result;
    using H = varnel60::CircleCentre;
    using T = RynkPMICircleCentre;
    auto* to = static_cast<T*>(entity);
    const double f = UnitsFactor();
    // The diameter is a length: with a factor of 1000, 0.02 becomes 20.
    if (centre->HasDiameter())
        to->setDiameter(centre->GetDiameter() * f);
    // The host keeps the override as a text; the toolkit too.
    RynkString text;
    // Being a text, the override is passed on without the unit factor, so any number in it stays
    // as the host has it.
    if (centre->HasDiameterOverride() && ToToolkit(centre->GetDiameterOverride(), text))
        to->setDiameterOverride(text);
    // The position is again the only length. Its row has no failure message of its own, unlike the
    // other two.
    const VectorRow<H, T> vectors[] = {
        {"axis direction", &H::HasAxisDirection, &H::GetAxisDirection, &T::setAxisDirection,
         "Failed to convert axis direction attribute", false},
        {"normal direction", &H::HasNormalDirection, &H::GetNormalDirection, &T::setNormalDirection,
         "Failed to convert normal direction", false},
        {"position", &H::HasPosition, &H::GetPosition, &T::setPosition, nullptr, true}};
    if (!WriteVectors(centre, to, vectors, f, ObjectLabel(centre), result))
        return result;
    ConvertCoordinatedEntities(centre, to, result);
    int code = 0;
    if (auto* shown = DisplayOf<CircleCentreDisplay>(display, varnelClassCircleCentreDisplay))
    {
        // The precision is written unscaled and does not depend on whether the display type has a
        // code.
        if (shown->HasPrecision())
            to->setPrecision(shown->GetPrecision());
        if (shown->HasDisplayType() && FindCode(kCentreDisplayTypes, shown->GetDisplayType(), code))
            to->setDisplayType(code);
    }
    return result;
}

} // namespace rynadapter
