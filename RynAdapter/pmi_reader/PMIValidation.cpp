// Validation data of the PMI: per node its counts by kind under a fidelity version, per annotation its
// lengths, areas, centroid and string representation.
#include <cerrno>
#include <cstdlib>

#include "common/LocaleNumbers.h"
#include "common/StringConversions.h"
#include "common/ValidationTables.h"
#include "reader/RYNReader.h"
#include "ryntk/RynkAttrib.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkPMIEntity.h"

namespace rynadapter
{
using varnel_api::Object;
using varnel_api::Result;
using varnel_api::String;

namespace
{
// Pairs the end of a property name with a host count kind. The kind is held by address and read
// only at lookup, so the table does not depend on the host's constants being initialised before
// it.
struct CountWord
{
    const char* word;
    const varnel60::eValidationCountEnum* value;
};

// Tried in this order after "CAD_PMI_COUNT_".
const CountWord kCountWords[] = {
    {"ATTRIBUTENOTE", &varnel60::eValidationCountEnumAttributeNote},
    {"BALLOON", &varnel60::eValidationCountEnumBalloon},
    {"BUNDLEDRESSINGNOTE", &varnel60::eValidationCountEnumBundleDressingNote},
    {"CALLOUTDIMENSION", &varnel60::eValidationCountEnumCalloutDimension},
    {"CENTERLINE", &varnel60::eValidationCountEnumCenterline},
    {"CHAMFER", &varnel60::eValidationCountEnumChamfer},
    {"CIRCLECENTRE", &varnel60::eValidationCountEnumCircleCentre},
    {"COORDINATENOTE", &varnel60::eValidationCountEnumCoordinateNote},
    {"CROSSHATCH", &varnel60::eValidationCountEnumCrosshatch},
    {"CUTTINGPLANESYMBOL", &varnel60::eValidationCountEnumCuttingPlaneSymbol},
    {"DATUMFEATURESYMBOL", &varnel60::eValidationCountEnumDatumFeatureSymbol},
    {"DATUMTARGET", &varnel60::eValidationCountEnumDatumTarget},
    {"DIMENSION", &varnel60::eValidationCountEnumDimension},
    {"EMARKING", &varnel60::eValidationCountEnumEMarking},
    {"FASTENER", &varnel60::eValidationCountEnumFastener},
    {"FEATURECONTROLFRAME", &varnel60::eValidationCountEnumFeatureControlFrame},
    {"FITDESIGNATION", &varnel60::eValidationCountEnumFitDesignation},
    {"LINEWELD", &varnel60::eValidationCountEnumLineWeld},
    {"LOCATOR", &varnel60::eValidationCountEnumLocator},
    {"MEASUREMENTPOINT", &varnel60::eValidationCountEnumMeasurementPoint},
    {"MATERIALSPECIFICATION", &varnel60::eValidationCountEnumMaterialSpec},
    {"NOTE", &varnel60::eValidationCountEnumNote},
    {"ORGANISATION", &varnel60::eValidationCountEnumOrganisation},
    {"PARAMETERDIMENSION", &varnel60::eValidationCountEnumParameterDimension},
    {"PARTSPECIFICATION", &varnel60::eValidationCountEnumPartSpec},
    {"PROCESSSPECIFICATION", &varnel60::eValidationCountEnumProcessSpec},
    {"REGION", &varnel60::eValidationCountEnumRegion},
    {"SPOTWELD", &varnel60::eValidationCountEnumSpotWeld},
    {"SURFACEFINISH", &varnel60::eValidationCountEnumSurfaceFinish},
    {"USERDEFINEDSYMBOL", &varnel60::eValidationCountEnumUserDefinedSymbol},
};

bool Contains(const String& text, const char* what)
{
    // Position 0 is a match at the very start, so the test must include it.
    return text.Find(String(what)) >= 0;
}

// One integer and nothing else (blanks around it aside): a count that is not one is no count at all,
// since receivers would report a false one as a mismatch.
bool ParseCount(const String& text, int& out)
{
    // This string must outlive the parsing, because begin and end point into its buffer.
    const std::string narrow = text.ToUTF8();
    const char* begin = narrow.c_str();
    while (*begin == ' ' || *begin == '\t')
        ++begin;
    if (*begin == '\0')
        return false;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(begin, &end, 10);
    // Both range tests are needed: where long has 64 bits, 3000000000 parses without ERANGE but
    // does not fit an int; where it has 32, ERANGE reports it.
    if (end == begin || errno == ERANGE || value < INT32_MIN || value > INT32_MAX)
        return false;
    while (*end == ' ' || *end == '\t')
        ++end;
    // "12 " passes, while "12a" and "12.5" stop at a character that is not blank and are refused.
    // The output is written only on success.
    if (*end != '\0')
        return false;
    out = static_cast<int>(value);
    return true;
}

// The count has its kind but no value yet. The caller owns it until it is handed to
// AddValidationProperty or deleted.
varnel60::ValidationCount* NewCount(const varnel60::eValidationCountEnum& kind)
{
    auto* count = new varnel60::ValidationCount;
    count->SetCount(kind);
    return count;
}

// Does for lengths, areas and centroids what NewCount does for counts: the kind is set, the value
// is still to come, and the caller owns the object.
template <typename T, typename E> T* NewValidation(const E& value)
{
    auto* made = new T;
    made->SetValidation(value);
    return made;
}

template <typename T> void SetValueWithUnit(T* property, varnel60::Unit* unit, double value)
{
    if (varnel60::ValueWithUnit* v = property->AddValueWithUnit())
    {
        v->SetUnitURI(varnel_api::ObjectHandle(unit));
        v->SetValue(value);
    }
}

// The first toolkit value of the kind and type.
const RynkValidationValues::Value* FindValidationValue(RynkPMIAnnotation* annotation, int kind, int type)
{
    for (const RynkValidationValues::Value& value : annotation->validationValues(kind))
        if (value.type == type)
            return &value;
    // Null tells the caller that the annotation has no such value, and no property is then made
    // for it.
    return nullptr;
}
} // namespace

// A failed lookup is not reported. The factor starts at 1.0, so coordinates stay unscaled unless
// the lookup writes another one.
double RYNReader::CurrentUnitFactor()
{
    double factor = 1.0;
    Result ignored;
    GetUnitFactor(ignored, CurrentUnits, factor);
    return factor;
}

// Chooses the validation group that the other validation methods add to, so it must run for a node
// before that node's properties and annotations are converted. With addCounts at 0 the group is
// still chosen, but the toolkit's counts are not added.
void RYNReader::ConvertNodeValidation(RynkHierarchy* node, varnel60::ProductRevisionView* owner, int addCounts)
{
    // Cleared before any early return, so that a node without a version does not go on filling the
    // group of the node before it.
    CurrentValidationGroup = nullptr;
    if (!ValidationEnabled || !node)
        return;
    String version;
    int number = 0;
    // The toolkit's own version number comes first; the property is read only when there is none,
    // and may be a string or an integer. Numbers become text, so an integer 3 and a string "3"
    // lead to the same group.
    if (node->getPMIFidelityVersion(number))
        version = String::Format("%d", number);
    else
    {
        RynkProperty* property = nullptr;
        int kind = -1;
        if (node->getProperty(RynkString("PMI_FIDELITY_VERSION"), property) && property &&
            property->getSubType(kind))
        {
            RynkString text;
            if (kind == RynkProperty::String && property->getInternal(text))
                ToVARNELString(text, version);
            else if (kind == RynkProperty::Integer && property->getInternal(number))
                version = String::Format("%d", number);
        }
    }
    // Without a version there is no group, and the other methods then make no validation for this
    // node.
    if (version.IsEmpty())
        return;
    // Nodes with the same version share one group; a new one is made, and remembered under its
    // version, only at first sight.
    if (varnel60::ValidationPropertyGroup** known = ValidationGroupsByVersion.Find(version))
        CurrentValidationGroup = *known;
    else if (Document)
    {
        auto* group = new varnel60::ValidationPropertyGroup(Document);
        group->SetVersion(version);
        ValidationGroupsByVersion.Add(version, group);
        CurrentValidationGroup = group;
    }
    if (!CurrentValidationGroup || !addCounts)
        return;
    for (const auto& row : ReaderValidationTables.ValidationCountTableWithModelView.Rows())
    {
        int count = 0;
        // Only a kind for which the toolkit gives no count is skipped; a reported count of 0 is
        // written like any other.
        if (!node->getValidationCountOfKind(static_cast<int>(row.code), count))
            continue;
        varnel60::ValidationCount* made = NewCount(row.value);
        made->SetValue(count);
        AddValidationProperty(CurrentValidationGroup, made, owner);
    }
}

// Decides from the name alone which validation object to make. The result has a kind but no value:
// pass it to SetValidationCount or SetValidationValue, which take it over. Null means that the
// name is no validation property for this owner, or that no group is current.
Object* RYNReader::CreateValidationProperty(Object* owner, const RynkString& rynName)
{
    if (!ValidationEnabled || !CurrentValidationGroup || !owner)
        return nullptr;
    String name;
    ToVARNELString(rynName, name);
    // The version names the group itself and is read by ConvertNodeValidation, so it must not
    // become a property inside it.
    if (name == String("PMI_FIDELITY_VERSION"))
        return nullptr;
    // A node takes counts only; lengths, centroids and areas are refused for it below.
    const bool nodeOwner = owner->Is(varnelClassProductRevisionView);
    if (Contains(name, "COUNT"))
    {
        if (name == String("CAD_MV_COUNT"))
            return NewCount(varnel60::eValidationCountEnumModelView);
        if (name == String("CAD_PMI_COUNT"))
            return NewCount(varnel60::eValidationCountEnumAnnotation);
        const String prefix("CAD_PMI_COUNT_");
        if (!name.BeginsWith(prefix))
            return nullptr;
        const String word = name.Substring(prefix.Length());
        // Whole words are compared: "CAD_PMI_COUNT_NOTE" leaves "NOTE", which does not match
        // "ATTRIBUTENOTE". A word outside the table makes no property.
        for (const CountWord& row : kCountWords)
            if (word == String(row.word))
                return NewCount(*row.value);
        return nullptr;
    }
    // The first matching word settles the family: a name with LENGTH that is none of the three
    // below gives null and is not tried as a centroid or area.
    if (Contains(name, "LENGTH"))
    {
        if (nodeOwner)
            return nullptr;
        if (name == String("CAD_PMI_ASSOCIATED_GEOM_LENGTH"))
            return NewValidation<varnel60::ValidationLength>(varnel60::eValidationLengthEnumAssociated);
        if (name == String("CAD_PMI_ATTACHED_GEOM_LENGTH"))
            return NewValidation<varnel60::ValidationLength>(varnel60::eValidationLengthEnumAttached);
        if (name == String("CAD_PMI_POLYLINE_LENGTH"))
            return NewValidation<varnel60::ValidationLength>(varnel60::eValidationLengthEnumPolyline);
        return nullptr;
    }
    if (Contains(name, "CENTROID"))
    {
        if (nodeOwner || name != String("CAD_PMI_CENTROID"))
            return nullptr;
        return NewValidation<varnel60::ValidationCentroid>(varnel60::eValidationCentroidEnumPolyline);
    }
    if (Contains(name, "AREA"))
    {
        if (nodeOwner)
            return nullptr;
        if (name == String("CAD_PMI_ATTACHED_GEOM_AREA"))
            return NewValidation<varnel60::ValidationSurfaceArea>(varnel60::eValidationSurfaceAreaEnumAttached);
        if (name == String("CAD_PMI_ASSOCIATED_GEOM_AREA"))
            return NewValidation<varnel60::ValidationSurfaceArea>(
                varnel60::eValidationSurfaceAreaEnumAssociated);
    }
    return nullptr;
}

// Takes over the validation object: it is either added to the current group or deleted, so the
// caller must not use it afterwards. Only a count with an integer property is kept.
void RYNReader::SetValidationCount(Object* owner, Object* validation, RynkProperty* property)
{
    if (!validation)
        return;
    int kind = -1;
    int value = 0;
    if (validation->Is(varnelClassValidationCount) && property && property->getSubType(kind) &&
        kind == RynkProperty::Integer && property->getInternal(value))
    {
        auto* count = varnel60::ValidationCount::Cast(validation);
        count->SetValue(value);
        AddValidationProperty(CurrentValidationGroup, count, owner);
        return;
    }
    delete validation;
}

// Reads the text in the form that the object's class calls for, and takes the object over as
// SetValidationCount does: text that does not parse in full gets it deleted, so no half-filled
// property reaches the group.
void RYNReader::SetValidationValue(Object* owner, Object* validation, const RynkString& rynText)
{
    if (!validation)
        return;
    String text;
    ToVARNELString(rynText, text);
    bool accepted = false;
    if (text.IsEmpty())
        accepted = false;
    else if (validation->Is(varnelClassValidationCount))
    {
        int value = 0;
        // The single equals sign is meant: the parse result is kept for the end of the method and
        // tested at once.
        if ((accepted = ParseCount(text, value)))
            varnel60::ValidationCount::Cast(validation)->SetValue(value);
    }
    else if (validation->Is(varnelClassValidationLength) || validation->Is(varnelClassValidationSurfaceArea))
    {
        const bool area = validation->Is(varnelClassValidationSurfaceArea);
        // Expects a number and a unit name with one space between, such as "25 mm"; a bare "25"
        // has one part and is refused.
        const varnel_api::Array<String> parts = text.Split(String(" "));
        double value = 0.0;
        varnel60::Unit* unit = nullptr;
        // The unit is looked up only after the number has parsed, as a squared unit for areas and
        // a plain one for lengths. An unknown unit gives null and refuses the text.
        if (parts.Count() == 2 && ParseDouble(parts[0], value) &&
            (unit = GetPoweredLengthUnit(parts[1], area ? 2 : 1)))
        {
            if (area)
                SetValueWithUnit(varnel60::ValidationSurfaceArea::Cast(validation), unit, value);
            else
                SetValueWithUnit(varnel60::ValidationLength::Cast(validation), unit, value);
            accepted = true;
        }
    }
    else if (validation->Is(varnelClassValidationCentroid))
    {
        const varnel_api::Array<String> parts = text.Split(String(" "));
        double xyz[3] = {0.0, 0.0, 0.0};
        if (parts.Count() == 3 && ParseDouble(parts[0], xyz[0]) && ParseDouble(parts[1], xyz[1]) &&
            ParseDouble(parts[2], xyz[2]))
        {
            // A centroid carries no unit of its own, so its coordinates are scaled by the current
            // unit's factor: with 0.001, "10 20 30" is stored as 0.01, 0.02 and 0.03.
            const double factor = CurrentUnitFactor();
            varnel60::ValidationCentroid::Cast(validation)
                ->SetValue(varnel_api::Vector(xyz[0] * factor, xyz[1] * factor, xyz[2] * factor));
            accepted = true;
        }
    }
    if (accepted)
        AddValidationProperty(CurrentValidationGroup, varnel60::Property::Cast(validation), owner);
    else
        delete validation;
}

// Draws on two sources in turn: the values the toolkit holds for the annotation, then the
// attributes. It needs the group chosen by ConvertNodeValidation and does nothing without one.
void RYNReader::ConvertAnnotationValidation(varnel60::Ann3DInstance* instance, RynkPMIEntity* entity,
                                            ValidationAttributeMap& attributes)
{
    if (!ValidationEnabled || !CurrentValidationGroup || !instance)
        return;
    // An entity of another kind gives null here, which skips the toolkit values but not the
    // attributes.
    RynkPMIAnnotation* annotation =
        entity && entity->isOfSubType(RynkTypeId::PMIAnnotation) ? static_cast<RynkPMIAnnotation*>(entity) : nullptr;
    if (annotation)
    {
        RynkString rep;
        if (annotation->getValidationString(0, rep))
        {
            String text;
            ToVARNELString(rep, text);
            instance->SetStringRep(text);
        }
        // The host's table drives the search: each row's code is the toolkit type to look for, and
        // a row without a value adds nothing.
        for (const auto& row : ReaderValidationTables.ValidationSurfaceAreaTable.Rows())
            if (const auto* found =
                    FindValidationValue(annotation, RynkValidationValues::Area, static_cast<int>(row.code)))
            {
                // The number is stored as the toolkit gives it, with its own unit squared beside
                // it, so no factor is applied, unlike for the centroid below.
                varnel60::Unit* unit =
                    GetPoweredLengthUnit(LengthUnitName(static_cast<RynkUnits>(found->units)), 2);
                auto* area = NewValidation<varnel60::ValidationSurfaceArea>(row.value);
                SetValueWithUnit(area, unit, found->values[0]);
                AddValidationProperty(CurrentValidationGroup, area, instance);
            }
        for (const auto& row : ReaderValidationTables.ValidationLengthTable.Rows())
            if (const auto* found =
                    FindValidationValue(annotation, RynkValidationValues::Length, static_cast<int>(row.code)))
            {
                // Same as for areas, but with the unit to the first power.
                varnel60::Unit* unit =
                    GetPoweredLengthUnit(LengthUnitName(static_cast<RynkUnits>(found->units)), 1);
                auto* length = NewValidation<varnel60::ValidationLength>(row.value);
                SetValueWithUnit(length, unit, found->values[0]);
                AddValidationProperty(CurrentValidationGroup, length, instance);
            }
        if (const auto* found = FindValidationValue(annotation, RynkValidationValues::Centroid, 0))
        {
            // Scaled for the same reason as in SetValidationValue: the stored vector has no unit
            // beside it.
            const double factor = CurrentUnitFactor();
            auto* centroid = NewValidation<varnel60::ValidationCentroid>(varnel60::eValidationCentroidEnumPolyline);
            centroid->SetValue(varnel_api::Vector(found->values[0] * factor, found->values[1] * factor,
                                                  found->values[2] * factor));
            AddValidationProperty(CurrentValidationGroup, centroid, instance);
        }
    }
    for (auto& entry : attributes)
    {
        // Handled before the general path, which would find no validation kind in this name and
        // drop it. As attributes come after the toolkit values, this text replaces a
        // representation set above.
        if (entry.first == String("CAD_PMI_STRING"))
        {
            String text;
            ToVARNELString(entry.second, text);
            instance->SetStringRep(text);
            continue;
        }
        const RynkString name(entry.first.Data(), static_cast<int>(entry.first.Length()));
        // Other attributes share this map; names that stand for no validation give null and are
        // passed over.
        if (Object* validation = CreateValidationProperty(instance, name))
            SetValidationValue(instance, validation, entry.second);
    }
}

} // namespace rynadapter
