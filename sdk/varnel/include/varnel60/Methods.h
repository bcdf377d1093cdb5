#pragma once
// Members of schema classes beyond their fields; a class's METHODS row puts its list in the class.

#define VARNEL_METHODS_Document                                                                            \
    /* Makes the document the owner of an object that has none; an owned object stays where it is. */      \
    varnel_api::Result AddAttribOwner(varnel_api::Object* object);

#define VARNEL_METHODS_StructureDef                                                                        \
    /* The i-th part of the first instance graph. */                                                       \
    ProductRevisionView* GetPart(std::size_t i = 0) const;                                                 \
    /* The representations of the parts of its instance graphs, in order. */                               \
    varnel_api::Array<Representation*> GetRepresentations() const;

#define VARNEL_METHODS_ProductRevisionView bool IsAssembly() const;

#define VARNEL_METHODS_Unit                                                                                \
    Metre* AddMetre(const eUnitPrefixType& prefix, int exponent);                                          \
    Kilogram* AddKilogram(const eUnitPrefixType& prefix, int exponent);                                    \
    GeneralUnitComponent* AddGeneralUnit(const varnel_api::String& name, const eUnitPrefixType& prefix,    \
                                         int exponent);

#define VARNEL_METHODS_Bound                                                                               \
    varnel_api::Result SetValues(double x1, double y1, double z1, double x2, double y2, double z2);

#define VARNEL_METHODS_InstanceGraph                                                                       \
    /* The i-th root reference's instance, or null. */                                                     \
    Instance* ResolveRootInstanceRef(std::size_t i = 0) const;

#define VARNEL_METHODS_Ann3DLeader                                                                         \
    /* The id of the object the reference points at (empty when there is none). */                         \
    varnel_api::String GetReferenceId() const;

#define VARNEL_METHODS_Ann3DFCFDatumReference varnel_api::String GetDatumId() const;

#define VARNEL_METHODS_Representation                                                                      \
    /* The external reference's object; null, with an error added to the result, when it does not       \
       resolve. */                                                                                         \
    varnel_api::Object* ResolveExternalRef(varnel_api::Result* result = nullptr) const;
