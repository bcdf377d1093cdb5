/* The Gelmorite geometric kernel: a C interface over integer tags.
 *
 * Every entity is a tag (0 = none). Every function returns a code: 0 is success. Arrays the kernel
 * hands out are given back with GK_MEMORY_free. The kernel touches files only through the frustrum
 * its host registers, reports failures to the registered error handler, and keeps its rollback marks
 * through the registered delta callbacks.
 */
#ifndef GELMORITE_GK_H
#define GELMORITE_GK_H

#ifdef __cplusplus
extern "C" {
#endif

typedef int gk_tag_t;
typedef int gk_code_t;
typedef int gk_logical_t;
typedef unsigned int gk_mark_t;
typedef unsigned int gk_delta_key_t;

/* ---- Result codes ------------------------------------------------------------------------------ */
enum
{
    GK_OK = 0,
    GK_ERR_memory = 901,          /* memory exhausted */
    GK_ERR_not_started = 931,     /* no session is running (also the answer of ask_precision) */
    GK_ERR_already_started = 932, /* a session is running */
    GK_ERR_bad_argument = 940,
    GK_ERR_bad_tag = 941,     /* not a live entity */
    GK_ERR_wrong_class = 942, /* a live entity of the wrong class */
    GK_ERR_in_use = 943,      /* owned by another entity */
    GK_ERR_frustrum = 945,    /* a frustrum role is missing or its start failed */
    GK_ERR_file_open = 950,
    GK_ERR_file_read = 951,
    GK_ERR_file_write = 952,
    GK_ERR_file_close = 953,
    GK_ERR_bad_file = 954,    /* transmit data truncated or malformed */
    GK_ERR_schema = 955,      /* a schema file that does not describe the data */
    GK_ERR_unsupported = 956, /* an option value the kernel does not offer */
    GK_ERR_no_rollback = 960, /* the session keeps no marks, or no delta callbacks are registered */
    GK_ERR_delta = 961,       /* a delta callback failed or gave back other data than was written */
    GK_ERR_bad_mark = 962,
    GK_ERR_not_on_curve = 1040,   /* the point lies further than the session precision from the curve */
    GK_ERR_curve_length = 1057,   /* no length over that interval */
    GK_ERR_knot_removal = 1058,   /* the knot cannot go without changing the curve beyond the precision */
    GK_ERR_wire_body = 1059       /* the curves do not make a wire body with those options */
};

/* ---- Entity classes, body types, attribute classes and field types ----------------------------- */
enum
{
    GK_CLASS_point = 2501,
    GK_CLASS_line = 3001,
    GK_CLASS_circle = 3002,
    GK_CLASS_ellipse = 3003,
    GK_CLASS_bcurve = 3005,
    GK_CLASS_vertex = 5001,
    GK_CLASS_edge = 5002,
    GK_CLASS_face = 5004,
    GK_CLASS_body = 5006,
    GK_CLASS_transf = 5101,
    GK_CLASS_attdef = 5103,
    GK_CLASS_attrib = 5104,

    GK_BODY_TYPE_solid = 5601,
    GK_BODY_TYPE_sheet = 5602,
    GK_BODY_TYPE_point = 5603, /* minimum body: one vertex */
    GK_BODY_TYPE_wire = 5604,
    GK_BODY_TYPE_general = 5605,
    GK_BODY_TYPE_empty = 5606,
    GK_BODY_TYPE_unset = 5607,

    GK_ATTDEF_CLASS_common = 5806,
    GK_FIELD_TYPE_int = 5901,
    GK_FIELD_TYPE_double = 5902,
    GK_FIELD_TYPE_string = 5903,

    GK_BCURVE_KNOT_TYPE_unset = 8500,
    GK_BCURVE_SELF_INT_unknown = 8550,
    GK_BCURVE_FORM_unset = 8650
};

/* ---- Files -------------------------------------------------------------------------------------- */
enum
{
    GK_GUISE_transmit = 4,
    GK_GUISE_schema = 6,

    GK_FORMAT_binary = 1,
    GK_FORMAT_text = 2,

    GK_CLOSE_keep = 1,
    GK_CLOSE_discard = 2,

    /* codes the frustrum's file roles answer with */
    GK_FRU_ok = 0,
    GK_FRU_open_failed = 2,
    GK_FRU_end_of_file = 4,
    GK_FRU_header = 10,
    GK_FRU_write_failed = 12,
    GK_FRU_read_failed = 13,
    GK_FRU_close_failed = 14,
    GK_FRU_no_memory = 15,
    GK_FRU_pending = 99
};

/* ---- Small records ------------------------------------------------------------------------------ */
typedef struct gk_vector_s
{
    double coord[3];
} gk_vector_t;

typedef struct gk_interval_s
{
    double value[2];
} gk_interval_t;

typedef struct gk_box_s
{
    double coord[6]; /* lower corner, upper corner */
} gk_box_t;

typedef struct gk_transf_sf_s
{
    double matrix[4][4];
} gk_transf_sf_t;

/* Standard forms of geometry and attribute definitions, for the geometry and attribute calls. */
typedef struct gk_axis_set_s
{
    gk_vector_t location;
    gk_vector_t axis;
    gk_vector_t ref_direction;
} gk_axis_set_t;

typedef struct gk_line_sf_s
{
    gk_vector_t location;
    gk_vector_t direction; /* unit */
} gk_line_sf_t;

typedef struct gk_circle_sf_s
{
    gk_axis_set_t basis; /* centre, axis, reference direction */
    double radius;
} gk_circle_sf_t;

typedef struct gk_ellipse_sf_s
{
    gk_axis_set_t basis;
    double major_radius; /* >= minor_radius >= 0 */
    double minor_radius;
} gk_ellipse_sf_t;

typedef struct gk_bcurve_sf_s
{
    int degree;
    int n_vertices;
    int vertex_dim; /* 3, or 4 when rational */
    gk_logical_t is_rational;
    double* vertices;   /* n_vertices * vertex_dim */
    int form;           /* GK_BCURVE_FORM_unset */
    int n_knots;        /* distinct knots */
    int* knot_mult;     /* n_knots */
    double* knots;      /* n_knots */
    int knot_type;      /* GK_BCURVE_KNOT_TYPE_unset */
    gk_logical_t is_periodic;
    gk_logical_t is_closed;
    int self_intersecting; /* GK_BCURVE_SELF_INT_unknown */
} gk_bcurve_sf_t;

typedef struct gk_attdef_sf_s
{
    const char* name;
    int attdef_class; /* GK_ATTDEF_CLASS_common */
    int n_owner_types;
    const int* owner_types; /* entity classes */
    int n_fields;
    const int* field_types; /* GK_FIELD_TYPE_* */
} gk_attdef_sf_t;

typedef struct gk_attdef_sf_2_s
{
    const char* name;
    int attdef_class;
    int n_owner_classes;
    const int* owner_classes;
    int n_fields;
    const int* field_types;
    const char* const* field_names;
    gk_logical_t reserved_flag; /* false */
    const void* reserved;       /* null */
} gk_attdef_sf_2_t;

/* ---- The frustrum: how the kernel reaches files and memory ------------------------------------- */
/* Every argument is a pointer; every result is written through one. */
typedef void (*gk_fru_code_f)(int* code);
typedef void (*gk_fru_alloc_f)(const int* n_bytes, void** block, int* code);
typedef void (*gk_fru_free_f)(const int* n_bytes, void** block, int* code);
typedef void (*gk_fru_open_read_f)(const int* guise, const int* format, const char* name, const int* name_length,
                                   const int* skip_header, int* stream, int* code);
typedef void (*gk_fru_open_write_f)(const int* guise, const int* format, const char* name, const int* name_length,
                                    const char* part2, const int* part2_length, int* stream, int* code);
typedef void (*gk_fru_close_f)(const int* guise, const int* stream, const int* action, int* code);
typedef void (*gk_fru_read_f)(const int* guise, const int* stream, const int* max_bytes, char* buffer,
                              int* n_read, int* code);
typedef void (*gk_fru_write_f)(const int* guise, const int* stream, const int* n_bytes, const char* buffer,
                               int* code);
/* Roles the kernel has but does not call yet: graphics output and foreign geometry. */
typedef void (*gk_fru_graphics_f)(const int* segment, const int* n_values, const double* values, int* code);
typedef void (*gk_fru_geometry_f)(const int* key, const double* parameter, double* values, int* code);

typedef struct gk_frustrum_s
{
    gk_fru_code_f start;
    gk_fru_code_f abort;
    gk_fru_code_f stop;
    gk_fru_alloc_f alloc;
    gk_fru_free_f free;
    gk_fru_open_read_f open_read;
    gk_fru_open_write_f open_write;
    gk_fru_close_f close;
    gk_fru_read_f read;
    gk_fru_write_f write;
    gk_fru_graphics_f graphics_open;
    gk_fru_graphics_f graphics_segment;
    gk_fru_graphics_f graphics_close;
    gk_fru_geometry_f geometry_evaluate;
} gk_frustrum_t;

/* ---- Error handler ----------------------------------------------------------------------------- */
typedef struct gk_error_report_s
{
    const char* function; /* the failing GK_ function */
    const char* message;
    gk_tag_t entity; /* the entity concerned, or 0 */
    int severity;    /* 1 mild, 2 serious, 3 fatal */
    int argument;    /* index of the offending argument, or -1 */
    int reserved;
    gk_code_t code; /* 32 bytes in: the code the failing function returns unless the handler says otherwise */
    int reserved2;
} gk_error_report_t;

/* The failing function returns what the handler returns. */
typedef gk_code_t (*gk_error_handler_f)(gk_error_report_t* report);

typedef struct gk_error_cbs_s
{
    gk_error_handler_f handler;
} gk_error_cbs_t;

/* ---- Delta callbacks: where the kernel keeps the data of its rollback marks -------------------- */
typedef gk_code_t (*gk_delta_open_write_f)(gk_mark_t mark, gk_delta_key_t* key);
typedef gk_code_t (*gk_delta_key_f)(gk_delta_key_t key);
typedef gk_code_t (*gk_delta_write_f)(gk_delta_key_t key, unsigned n_bytes, const char* bytes);
typedef gk_code_t (*gk_delta_read_f)(gk_delta_key_t key, unsigned n_bytes, char* bytes);

/* In the kernel's order: open for writing, open for reading, close, write, read, delete. */
typedef struct gk_delta_cbs_s
{
    gk_delta_open_write_f open_for_write;
    gk_delta_key_f open_for_read;
    gk_delta_key_f close;
    gk_delta_write_f write;
    gk_delta_read_f read;
    gk_delta_key_f remove;
} gk_delta_cbs_t;

/* ---- Session ----------------------------------------------------------------------------------- */
typedef struct gk_session_start_o_s
{
    int version;         /* 1 */
    const char* journal; /* must be null: the kernel keeps no journal */
    int user_fields;     /* must be 0 */
    int rollback;        /* 1: marks are kept through the delta callbacks */
} gk_session_start_o_t;

gk_code_t GK_SESSION_start(const gk_session_start_o_t* options);
gk_code_t GK_SESSION_stop(void);
/* GK_ERR_not_started while no session runs. */
gk_code_t GK_SESSION_ask_precision(double* precision);
gk_code_t GK_SESSION_register_frustrum(const gk_frustrum_t* frustrum);
gk_code_t GK_SESSION_ask_frustrum(gk_frustrum_t* frustrum);
gk_code_t GK_ERROR_register_callbacks(const gk_error_cbs_t* callbacks);
gk_code_t GK_ERROR_ask_callbacks(gk_error_cbs_t* callbacks);
gk_code_t GK_DELTA_register_callbacks(const gk_delta_cbs_t* callbacks);

/* ---- Memory: through the frustrum's memory roles when registered ------------------------------- */
gk_code_t GK_MEMORY_alloc(int n_bytes, void** block);
gk_code_t GK_MEMORY_free(void* block);

/* ---- Entities ---------------------------------------------------------------------------------- */
gk_code_t GK_ENTITY_is(gk_tag_t entity, gk_logical_t* is);
gk_code_t GK_ENTITY_ask_class(gk_tag_t entity, int* entity_class);
/* Bodies take their vertices and geometry with them; owned entities cannot be deleted alone. */
gk_code_t GK_ENTITY_delete(gk_tag_t entity);

gk_code_t GK_POINT_create(double x, double y, double z, gk_tag_t* point);
gk_code_t GK_POINT_ask(gk_tag_t point, gk_vector_t* position);
/* A point body: one vertex at the point, which the body then owns. */
gk_code_t GK_POINT_make_minimum_body(gk_tag_t point, gk_tag_t* body);
/* Free geometry becomes construction geometry of the body. */
gk_code_t GK_PART_add_geoms(gk_tag_t body, int n_geoms, const gk_tag_t* geoms);
gk_code_t GK_PART_ask_geoms(gk_tag_t body, int* n_geoms, gk_tag_t** geoms);
gk_code_t GK_BODY_ask_type(gk_tag_t body, int* body_type);
gk_code_t GK_BODY_ask_vertices(gk_tag_t body, int* n_vertices, gk_tag_t** vertices);
gk_code_t GK_VERTEX_ask_point(gk_tag_t vertex, gk_tag_t* point);

/* ---- Transforms and vectors --------------------------------------------------------------------- */
/* A vector v becomes M (v, 1): coordinate i is row i of the matrix applied to (v, 1); the last row must
   be (0, 0, 0, 1). */
gk_code_t GK_TRANSF_create(const gk_transf_sf_t* transf_sf, gk_tag_t* transf);
gk_code_t GK_TRANSF_ask(gk_tag_t transf, gk_transf_sf_t* transf_sf);
gk_code_t GK_VECTOR_transform(gk_vector_t vector, gk_tag_t transf, gk_vector_t* transformed);
/* True when the vector is shorter than the session precision (or not finite). */
gk_logical_t GK_VECTOR_is_zero(gk_vector_t vector);
/* The unit vector of that direction; GK_ERR_bad_argument for a zero vector. */
gk_code_t GK_VECTOR_normalise(gk_vector_t vector, gk_vector_t* unit);

/* ---- Attribute definitions --------------------------------------------------------------------- */
/* The definition of that name, or 0 in *attdef when there is none. */
gk_code_t GK_ATTDEF_find(const char* name, gk_tag_t* attdef);
/* A name already defined is refused; so are empty names, no owner classes and unknown field types. */
gk_code_t GK_ATTDEF_create(const gk_attdef_sf_t* attdef_sf, gk_tag_t* attdef);
gk_code_t GK_ATTDEF_create_2(const gk_attdef_sf_2_t* attdef_sf, gk_tag_t* attdef);
/* Field types, owner classes and field names (empty for definitions made without names). */
gk_code_t GK_ATTDEF_ask(gk_tag_t attdef, int* attdef_class, int* n_owner_classes, int** owner_classes,
                        int* n_fields, int** field_types);
gk_code_t GK_ATTDEF_ask_field_name(gk_tag_t attdef, int field, char** name);

/* ---- Attributes ------------------------------------------------------------------------------- */
/* An attribute of a definition on an owner whose class the definition allows; its fields start empty. */
gk_code_t GK_ATTRIB_create_empty(gk_tag_t owner, gk_tag_t attdef, gk_tag_t* attrib);
/* Setters replace the field's values; the field's type must match. */
gk_code_t GK_ATTRIB_set_ints(gk_tag_t attrib, int field, int n_values, const int* values);
gk_code_t GK_ATTRIB_set_doubles(gk_tag_t attrib, int field, int n_values, const double* values);
gk_code_t GK_ATTRIB_set_string(gk_tag_t attrib, int field, const char* text);
/* The field of that name (definitions made with field names). */
gk_code_t GK_ATTRIB_set_named_doubles(gk_tag_t attrib, const char* field_name, int n_values, const double* values);
gk_code_t GK_ATTRIB_ask_attdef(gk_tag_t attrib, gk_tag_t* attdef);
gk_code_t GK_ATTRIB_ask_owner(gk_tag_t attrib, gk_tag_t* owner);
/* Arrays handed out are given back with GK_MEMORY_free (null when the field is empty). */
gk_code_t GK_ATTRIB_ask_ints(gk_tag_t attrib, int field, int* n_values, int** values);
gk_code_t GK_ATTRIB_ask_doubles(gk_tag_t attrib, int field, int* n_values, double** values);
gk_code_t GK_ATTRIB_ask_string(gk_tag_t attrib, int field, char** text);
gk_code_t GK_ATTRIB_ask_nth_int(gk_tag_t attrib, int field, int index, int* value);
/* The entity's attributes of a definition (0: of every definition), in the order they were made. */
gk_code_t GK_ENTITY_ask_attribs(gk_tag_t entity, gk_tag_t attdef, int* n_attribs, gk_tag_t** attribs);
/* True when the definition allows owners of the entity's class. */
gk_code_t GK_ENTITY_may_own_attdef(gk_tag_t entity, gk_tag_t attdef, gk_logical_t* may_own);
/* 0 in *attrib when the entity has none of that definition. */
gk_code_t GK_ENTITY_ask_first_attrib(gk_tag_t entity, gk_tag_t attdef, gk_tag_t* attrib);

/* ---- Curves ------------------------------------------------------------------------------------- */
/* Lines are unbounded; their interval is [-GK_LINE_EXTENT, GK_LINE_EXTENT]. Circles and ellipses are
   periodic with the interval [0, 2 pi]. A B-curve's interval runs from its knot at index degree to its knot
   at index n_vertices of the full knot vector. Lengths, points and parameters are in model units. */
#define GK_LINE_EXTENT 1.0e6
/* Distance within which two curves meet in GK_CURVE_intersect_curve. */
#define GK_INTERSECT_TOLERANCE 1.0e-6

/* A unit direction; a finite location. */
gk_code_t GK_LINE_create(const gk_line_sf_t* line_sf, gk_tag_t* line);
/* Unit axis and reference direction at right angles; radius > 0. */
gk_code_t GK_CIRCLE_create(const gk_circle_sf_t* circle_sf, gk_tag_t* circle);
/* As the circle; major_radius >= minor_radius > 0. */
gk_code_t GK_ELLIPSE_create(const gk_ellipse_sf_t* ellipse_sf, gk_tag_t* ellipse);
/* Refuses an inconsistent form: degree below 1, fewer than degree + 1 vertices, vertex dimension other than 3
   (4 when rational: weighted x, y, z and the weight), multiplicities outside 1..degree (degree + 1 at the
   ends) or not summing to n_vertices + degree + 1, knots not increasing, non-finite values, weights not
   positive. The arrays are copied. */
gk_code_t GK_BCURVE_create(const gk_bcurve_sf_t* bcurve_sf, gk_tag_t* bcurve);
gk_code_t GK_LINE_ask(gk_tag_t line, gk_line_sf_t* line_sf);
gk_code_t GK_CIRCLE_ask(gk_tag_t circle, gk_circle_sf_t* circle_sf);
gk_code_t GK_ELLIPSE_ask(gk_tag_t ellipse, gk_ellipse_sf_t* ellipse_sf);
/* The vertices, multiplicities and knots are handed out (GK_MEMORY_free each). */
gk_code_t GK_BCURVE_ask(gk_tag_t bcurve, gk_bcurve_sf_t* bcurve_sf);
/* Removes the inner distinct knot of that index n_times, when the curve stays within the session precision
   of what it was; otherwise GK_ERR_knot_removal and the curve is unchanged. Hands out the distinct knots
   that remain with their multiplicities (GK_MEMORY_free each). */
gk_code_t GK_BCURVE_remove_knots(gk_tag_t bcurve, int knot_index, int n_times, int* n_knots, int** knot_mult,
                                 double** knots);

/* Makes the knots at both ends of the curve's interval of multiplicity degree + 1 (the curve is unchanged
   in shape; control points outside the interval go). `flag` must be 1. */
gk_code_t GK_BCURVE_clamp_knots(gk_tag_t bcurve, int flag);

gk_code_t GK_CURVE_ask_interval(gk_tag_t curve, gk_interval_t* interval);
gk_code_t GK_CURVE_eval(gk_tag_t curve, double t, gk_vector_t* position);
/* GK_ERR_curve_length when the interval is empty, reversed, not finite or leaves a bounded curve. */
gk_code_t GK_CURVE_find_length(gk_tag_t curve, gk_interval_t interval, double* length);
/* The parameter of a point on the curve (circles and ellipses in [0, 2 pi)); GK_ERR_not_on_curve, with the
   parameter of the nearest point found, when the point is off the curve. */
gk_code_t GK_CURVE_parameterise_vector(gk_tag_t curve, gk_vector_t point, double* t);

/* A new B-curve that is exactly the curve over the interval: a line gives degree 1, a circle or ellipse a
   rational quadratic in at most quarter turns, a B-curve the part of it between the ends (clamped there).
   The two integers are reserved (0); the tolerance must lie in (0, 1]. *exact is set to 1. */
gk_code_t GK_CURVE_make_bcurve(gk_tag_t curve, gk_interval_t interval, int reserved_1, int reserved_2,
                               double tolerance, gk_tag_t* bcurve, gk_logical_t* exact);

/* Points along the curve over the interval, both ends included, and their parameters when `parameters` is
   not null (GK_MEMORY_free each). The density:
   - a line gives its two ends;
   - a circle or ellipse gives one step per `angle` radians of its interval (at least one step), with angle
     pi / 10 when `angle` is not positive;
   - a B-curve cuts each knot span of its interval into 4 * degree equal parameter steps;
   - with `chord` positive, every step is then halved until the chord of the step leaves the curve's point
     at the step's middle by at most `chord` (at most 16 halvings);
   - with `length` positive, every step is cut into equal pieces no longer than `length` (by chord).
   `option` is reserved (0). At most 1 << 22 points; a longer output fails with GK_ERR_bad_argument. */
gk_code_t GK_CURVE_output_vectors(gk_tag_t curve, gk_interval_t interval, int option, double chord, double angle,
                                  double length, int* n_vectors, gk_vector_t** vectors, double** parameters);

typedef struct gk_curve_intersect_o_s
{
    int version; /* 1 */
    int reserved[3];
} gk_curve_intersect_o_t;

/* Where the two curves meet within their intervals: lines with lines, circles and ellipses (other pairs give
   GK_ERR_unsupported). Points and the parameters on each curve are handed out (GK_MEMORY_free each; null
   when there are none). */
gk_code_t GK_CURVE_intersect_curve(gk_tag_t curve_1, gk_interval_t interval_1, gk_tag_t curve_2,
                                   gk_interval_t interval_2, const gk_curve_intersect_o_t* options,
                                   int* n_intersections, gk_vector_t** points, double** parameters_1,
                                   double** parameters_2);

typedef struct gk_curve_make_wire_body_o_s
{
    int version;      /* 3 */
    double tolerance; /* ends closer than this share a vertex */
    unsigned char allow_disjoint; /* 0: the edges must form one connected wire */
    unsigned char simplify;       /* 0 */
    unsigned char check;          /* 0 */
    unsigned char want_edges;     /* 1: the edge array is handed out */
    unsigned char want_indices;   /* 1: the edge-to-curve index array is handed out */
    int update;                   /* 23460 */
} gk_curve_make_wire_body_o_t;

/* One edge per curve, over its interval; the body takes the curves, which must be free. Edge k was made from
   curve edge_curve_index[k]. Arrays handed out with GK_MEMORY_free. */
gk_code_t GK_CURVE_make_wire_body_2(int n_curves, const gk_tag_t* curves, const gk_interval_t* intervals,
                                    const gk_curve_make_wire_body_o_t* options, gk_tag_t* body, int* n_edges,
                                    gk_tag_t** edges, int** edge_curve_index);

/* ---- Topology ----------------------------------------------------------------------------------- */
gk_code_t GK_BODY_ask_edges(gk_tag_t body, int* n_edges, gk_tag_t** edges);
gk_code_t GK_BODY_ask_faces(gk_tag_t body, int* n_faces, gk_tag_t** faces);
gk_code_t GK_EDGE_ask_curve(gk_tag_t edge, gk_tag_t* curve);
gk_code_t GK_EDGE_find_interval(gk_tag_t edge, gk_interval_t* interval);
/* Start and end vertex (the same for a closed edge). */
gk_code_t GK_EDGE_ask_vertices(gk_tag_t edge, gk_tag_t vertices[2]);
/* A box around the body's vertices, edges and construction points: lower corner, upper corner. */
gk_code_t GK_TOPOL_find_box(gk_tag_t body, gk_box_t* box);

/* ---- Transmit files ---------------------------------------------------------------------------- */
typedef struct gk_transmit_o_s
{
    int format; /* GK_FORMAT_text; the stand-in writes no binary */
} gk_transmit_o_t;

typedef gk_transmit_o_t gk_receive_o_t;
/* Bodies go with their vertices, edges and their curves, faces, construction points and the attributes of all
   of them; definitions travel by name (FORMAT.md). */

/* Writes the bodies to the file named by key (guise transmit). */
gk_code_t GK_PART_transmit(int n_parts, const gk_tag_t* parts, const char* key, const gk_transmit_o_t* options);
/* Reads the bodies of the file named by key; the array is given back with GK_MEMORY_free. */
gk_code_t GK_PART_receive(const char* key, const gk_receive_o_t* options, int* n_parts, gk_tag_t** parts);

/* ---- Rollback marks ---------------------------------------------------------------------------- */
gk_code_t GK_MARK_create(gk_mark_t* mark);
/* Brings every entity back to the state of the mark; later marks are forgotten. */
gk_code_t GK_MARK_goto(gk_mark_t mark);
gk_code_t GK_MARK_delete(gk_mark_t mark);

#ifdef __cplusplus
}
#endif

#endif
