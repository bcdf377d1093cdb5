/*
 * Fills the lookup tables between schema validation values and toolkit codes, all in the
 * constructor. Surface area, centroid and length rows give their codes explicitly, while the two
 * count tables are numbered in one pass over a shared list. Rows copy the schema values as they
 * are at that moment, so those values must be initialised before a ValidationTables object is
 * built.
 */
#include "common/ValidationTables.h"

namespace rynadapter
{

// Codes within each of these tables are distinct, so the order of the rows does not affect a
// lookup. In the count list below the order is the code: a value inserted in the middle shifts the
// codes of all that follow it.
ValidationTables::ValidationTables()
    : ValidationSurfaceAreaTable{{1, varnel60::eValidationSurfaceAreaEnumAssociated},
                                 {0, varnel60::eValidationSurfaceAreaEnumAttached}},
      ValidationCentroidTable{{0, varnel60::eValidationCentroidEnumPolyline}},
      ValidationLengthTable{{0, varnel60::eValidationLengthEnumPolyline},
                            {2, varnel60::eValidationLengthEnumAssociated},
                            {1, varnel60::eValidationLengthEnumAttached}}
{
    // The count codes are positions in this order; the table without model views skips that value,
    // so from Note on its codes are one lower.
    const varnel60::eValidationCountEnum* const counts[] = {
        &varnel60::eValidationCountEnumAnnotation,
        &varnel60::eValidationCountEnumAttributeNote,
        &varnel60::eValidationCountEnumBalloon,
        &varnel60::eValidationCountEnumBundleDressingNote,
        &varnel60::eValidationCountEnumCalloutDimension,
        &varnel60::eValidationCountEnumCenterline,
        &varnel60::eValidationCountEnumChamfer,
        &varnel60::eValidationCountEnumCircleCentre,
        &varnel60::eValidationCountEnumCoordinateNote,
        &varnel60::eValidationCountEnumCrosshatch,
        &varnel60::eValidationCountEnumCuttingPlaneSymbol,
        &varnel60::eValidationCountEnumDatumFeatureSymbol,
        &varnel60::eValidationCountEnumDatumTarget,
        &varnel60::eValidationCountEnumDimension,
        &varnel60::eValidationCountEnumEMarking,
        &varnel60::eValidationCountEnumFastener,
        &varnel60::eValidationCountEnumFeatureControlFrame,
        &varnel60::eValidationCountEnumFitDesignation,
        &varnel60::eValidationCountEnumLineWeld,
        &varnel60::eValidationCountEnumLocator,
        &varnel60::eValidationCountEnumMaterialSpec,
        &varnel60::eValidationCountEnumMeasurementPoint,
        &varnel60::eValidationCountEnumModelView,
        &varnel60::eValidationCountEnumNote,
        &varnel60::eValidationCountEnumOrganisation,
        &varnel60::eValidationCountEnumPartSpec,
        &varnel60::eValidationCountEnumProcessSpec,
        &varnel60::eValidationCountEnumRegion,
        &varnel60::eValidationCountEnumSpotWeld,
        &varnel60::eValidationCountEnumSurfaceFinish,
        &varnel60::eValidationCountEnumUserDefinedSymbol,
    };
    std::int64_t withoutModelView = 0;
    std::int64_t withModelView = 0;
    // Two counters run side by side and part at ModelView, which has position 22. There only the
    // first table gets a row, so Note is 23 with model views and 22 without, and the last value,
    // UserDefinedSymbol, is 30 and 29.
    for (const varnel60::eValidationCountEnum* value : counts)
    {
        ValidationCountTableWithModelView.Append(withModelView++, *value);
        if (*value != varnel60::eValidationCountEnumModelView)
            ValidationCountTable.Append(withoutModelView++, *value);
    }
}

} // namespace rynadapter
