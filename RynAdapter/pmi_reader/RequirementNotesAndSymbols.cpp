// Specification notes (material, process, part), user-defined symbols, centrelines and circle centres:
// the kinds' own data after the dispatch converted what all annotations share.
#include "common/StringConversions.h"
#include "common/VectorHelpers.h"
#include "pmi_reader/PMITextSupport.h"
#include "reader/RYNReader.h"
#include "ryntk/RynkPMIEntity.h"

namespace rynadapter
{
using varnel_api::Result;
using varnel_api::String;
using varnel_api::Vector;

namespace
{
// Errors of the unit lookup are dropped here, and the factor starts at 1 so that lengths pass
// unchanged if none is set.
double UnitFactor(RYNReader& reader)
{
    double factor = 1.0;
    Result ignored;
    reader.GetUnitFactor(ignored, reader.CurrentUnits, factor);
    return factor;
}

// Identifier, revision, nomenclature and open field of a material or process specification.
template <typename From, typename To> void ConvertNamedSpec(RYNReader& reader, const From* from, To* to)
{
    // The setters for identifier and revision belong to the base class, so the target is cast to
    // it for the object and the member pointer to agree in type.
    CopyText(from, &From::getIdentifier, static_cast<varnel60::Ann3DSpec*>(to),
             &varnel60::Ann3DSpec::SetIdentifier);
    CopyText(from, &From::getRevision, static_cast<varnel60::Ann3DSpec*>(to),
             &varnel60::Ann3DSpec::SetRevision);
    RynkPMIText* text = nullptr;
    // The text is tested before the element is added, because AddNomenclature runs as an argument
    // of the call and would leave an empty element behind.
    if (from->getNomenclature(text) && TextHasItems(text))
        reader.ConvertPMIText(text, to->AddNomenclature(), false);
    // Cleared so that the nomenclature's text cannot be taken for the open field.
    text = nullptr;
    if (from->getOpenField(text) && TextHasItems(text))
        reader.ConvertPMIText(text, to->AddOpenField(), false);
}
} // namespace

// A null argument or an entity of another type is passed over without an error, as in the other
// converters here.
Result RYNReader::ConvertMaterialSpec(RynkPMIEntity* entity, varnel60::MaterialSpec* annotation)
{
    if (annotation && entity && entity->isOfSubType(RynkPMIMaterialSpec::classTypeID))
        ConvertNamedSpec(*this, static_cast<RynkPMIMaterialSpec*>(entity), annotation);
    return Result();
}

Result RYNReader::ConvertProcessSpec(RynkPMIEntity* entity, varnel60::ProcessSpec* annotation)
{
    if (annotation && entity && entity->isOfSubType(RynkPMIProcessSpec::classTypeID))
        ConvertNamedSpec(*this, static_cast<RynkPMIProcessSpec*>(entity), annotation);
    return Result();
}

// Identifier and revision go to the base class as for the other specifications. Name modifier,
// descriptive modifier and item name are a part's own, so they are set on the annotation itself.
Result RYNReader::ConvertPartSpec(RynkPMIEntity* entity, varnel60::PartSpec* annotation)
{
    if (!annotation || !entity || !entity->isOfSubType(RynkPMIPartSpec::classTypeID))
        return Result();
    auto* from = static_cast<RynkPMIPartSpec*>(entity);
    auto* spec = static_cast<varnel60::Ann3DSpec*>(annotation);
    CopyText(from, &RynkPMIPartSpec::getIdentifier, spec, &varnel60::Ann3DSpec::SetIdentifier);
    CopyText(from, &RynkPMIPartSpec::getRevision, spec, &varnel60::Ann3DSpec::SetRevision);
    CopyText(from, &RynkPMIPartSpec::getNameModifier, annotation, &varnel60::PartSpec::SetNameModifier);
    CopyText(from, &RynkPMIPartSpec::getDescriptiveModifier, annotation,
             &varnel60::PartSpec::SetDescriptiveModifier);
    CopyText(from, &RynkPMIPartSpec::getItemName, annotation, &varnel60::PartSpec::SetItemName);
    return Result();
}

// Copies line style, scale, file name and placed texts, each only when its getter succeeds; what
// is missing stays as the annotation was constructed.
Result RYNReader::ConvertUserDefinedSymbol(RynkPMIEntity* entity, varnel60::UserDefinedSymbol* annotation)
{
    if (!annotation || !entity || !entity->isOfSubType(RynkPMIUserDefinedSymbol::classTypeID))
        return Result();
    auto* from = static_cast<RynkPMIUserDefinedSymbol*>(entity);
    int style = 0;
    if (from->getLineStyle(style))
    {
        const varnel60::eAnn3DLineType mapped = MapLineStyle(style);
        // A toolkit style without a counterpart maps to an unset value, which is not passed on.
        if (!mapped.IsUnset())
            annotation->SetLineStyle(mapped);
    }
    double scale = 0.0;
    if (from->getScale(scale))
        annotation->SetScale(scale);
    RynkString file;
    String value;
    if (from->getFilename(file) && !file.isEmpty())
    {
        ToVARNELString(file, value);
        annotation->SetFilenameURI(value);
    }
    int count = 0;
    if (from->numUserDefinedSymbolText(count) && count > 0)
    {
        // Fetched once, and only when there are texts to place, since nothing else in this symbol
        // is scaled.
        const double factor = UnitFactor(*this);
        for (int k = 0; k < count; ++k)
        {
            // Added before its data is read, so the k-th placed text stands for the toolkit's k-th
            // even when direction, origin or text is missing.
            varnel60::Ann3DUserDefinedSymbolText* placed = annotation->AddUserDefinedSymbolText();
            double v[3] = {0.0, 0.0, 0.0};
            // A direction is copied without the factor, while the origin below is a position and
            // needs it. With a factor of 0.001 an origin of (20, 0, 0) becomes (0.02, 0, 0).
            if (from->getUserDefinedSymbolTextDirection(k, v))
                placed->SetDirection(ToVector(v));
            if (from->getUserDefinedSymbolTextOrigin(k, v))
                placed->SetOrigin(ToVector(v, factor));
            RynkPMIText* text = nullptr;
            if (from->getUserDefinedSymbolTextText(k, text) && TextHasItems(text))
                ConvertPMIText(text, placed->AddText(), false);
        }
    }
    return Result();
}

Result RYNReader::ConvertCenterline(RynkPMIEntity* entity, varnel60::Centerline* annotation,
                                    varnel60::CenterlineDisplay* display)
{
    if (!annotation || !entity || !entity->isOfSubType(RynkPMICenterline::classTypeID))
        return Result();
    // Copied as stored: no unit factor applies to centrelines.
    auto* from = static_cast<RynkPMICenterline*>(entity);
    int count = 0;
    from->numPosition(count);
    double v[3] = {0.0, 0.0, 0.0};
    // A position that cannot be read is left out, so the annotation may hold fewer than the count.
    for (int k = 0; k < count; ++k)
        if (from->getPosition(k, v))
            annotation->AddPosition()->SetContent(ToVector(v));
    // The code is cast straight to the enumeration, so the range test has to come first and the
    // numbering of both sides has to agree.
    int code = -1;
    if (from->getCenterlineType(code) && code >= 0 && code <= 6)
        annotation->SetCenterlineType(varnel60::eAnn3DCenterlineEnum(code));
    code = 0;
    if (from->getIndividualExtensions(code))
        annotation->SetIndividualExtensions(code != 0);
    code = 0;
    if (from->getFullCircle(code))
        annotation->SetFullCircle(code != 0);
    using Getter = int (RynkPMICenterline::*)(double&) const;
    using Setter = Result (varnel60::Centerline::*)(const double&);
    // Pairs each getter with its setter, as the four numbers are handled alike. A further number
    // of this signature needs only a row here.
    const struct
    {
        Getter get;
        Setter set;
    } numbers[] = {{&RynkPMICenterline::getCentercrossSize, &varnel60::Centerline::SetCentercrossSize},
                   {&RynkPMICenterline::getOverrun, &varnel60::Centerline::SetOverrun},
                   {&RynkPMICenterline::getShortDash, &varnel60::Centerline::SetShortDash},
                   {&RynkPMICenterline::getAngle, &varnel60::Centerline::SetAngle}};
    for (const auto& row : numbers)
    {
        double value = 0.0;
        if ((from->*row.get)(value))
            (annotation->*row.set)(value);
    }
    if (from->getCenter(v))
        annotation->SetCenter(ToVector(v));
    // Codes other than 0 and 1 set nothing; starting from -1 keeps an unanswered call outside the
    // range as well.
    code = -1;
    if (from->getCircularCenterlineMethod(code) && (code == 0 || code == 1))
        annotation->SetCircularCenterlineMethod(code == 0
                                                    ? varnel60::eAnn3DCircularCenterlineMethodEnumCenter
                                                    : varnel60::eAnn3DCircularCenterlineMethodEnumPoints);
    code = -1;
    // The display may be null, in which case only the annotation is filled.
    if (display && from->getDisplayOption(code) && code >= 0 && code <= 3)
        display->SetDisplayOption(varnel60::eAnn3DCenterlineDisplayEnum(code));
    return Result();
}

// Here lengths are scaled, unlike for centrelines: a diameter of 25 with a factor of 0.001 is set
// as 0.025. The position is scaled too, while the axis and normal directions are copied as they
// are.
Result RYNReader::ConvertCircleCentre(RynkPMIEntity* entity, varnel60::CircleCentre* annotation,
                                      varnel60::CircleCentreDisplay* display)
{
    if (!annotation || !entity || !entity->isOfSubType(RynkPMICircleCentre::classTypeID))
        return Result();
    auto* from = static_cast<RynkPMICircleCentre*>(entity);
    const double factor = UnitFactor(*this);
    double number = 0.0;
    if (from->getDiameter(number))
        annotation->SetDiameter(number * factor);
    CopyText(from, &RynkPMICircleCentre::getDiameterOverride, annotation,
             &varnel60::CircleCentre::SetDiameterOverride);
    double v[3] = {0.0, 0.0, 0.0};
    if (from->getAxisDirection(v))
        annotation->SetAxisDirection(ToVector(v));
    if (from->getNormalDirection(v))
        annotation->SetNormalDirection(ToVector(v));
    if (from->getPosition(v))
        annotation->SetPosition(ToVector(v, factor));
    int count = 0;
    if (from->numCoordinatedEntity(count) && count > 0)
        for (int k = 0; k < count; ++k)
        {
            RynkPMIText* text = nullptr;
            // Tested before the element is added, so an entry without text items does not leave an
            // empty one.
            if (from->getCoordinatedEntity(k, text) && TextHasItems(text))
                ConvertPMIText(text, annotation->AddCoordinatedEntity(), false);
        }
    int code = 0;
    if (display && from->getPrecision(code))
        display->SetPrecision(code);
    code = 0;
    // Zero is flat to surface, and every other code is taken as flat to screen.
    if (display && from->getDisplayType(code))
        display->SetDisplayType(code == 0 ? varnel60::eAnn3DCircleCentreDisplayFlatToSurface
                                          : varnel60::eAnn3DCircleCentreDisplayFlatToScreen);
    return Result();
}

} // namespace rynadapter
