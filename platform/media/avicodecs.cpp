/*
 * A GStreamer base-transform element that renames video/x-avi-unknown caps to a codec's media type
 * when the stream's FourCC is in kNamings. Buffers pass through untouched. transformCaps maps caps
 * in both directions, so negotiation can link the element between the AVI reader and a decoder.
 * registerNamer makes it known as telvoavinamer at primary rank, and codecName turns caps into a
 * short name for messages.
 */
#include "avicodecs.h"

#include <gst/base/gstbasetransform.h>

#include <cstring>

namespace media::avicodecs {

namespace {

struct Naming {
    const char* fourcc;
    const char* caps;
};
// The comparison in namedCaps is exact, so each letter case that should match needs an entry of
// its own.
const Naming kNamings[] = {
    {"VP90", "video/x-vp9"},    {"vp90", "video/x-vp9"},    {"AV01", "video/x-av1"},
    {"av01", "video/x-av1"},    {"apch", "video/x-prores"}, {"apcn", "video/x-prores"},
    {"apcs", "video/x-prores"}, {"apco", "video/x-prores"}, {"ap4h", "video/x-prores"},
    {"ap4x", "video/x-prores"},
};

// The first character sits in the lowest byte, so bytes are read from the low end up. Any byte
// outside printable ASCII becomes '?', so the text is always four printable characters.
QByteArray fourccText(guint32 fourcc) {
    QByteArray text(4, ' ');
    for (int i = 0; i < 4; ++i) {
        const char c = char((fourcc >> (8 * i)) & 0xFF);
        text[i] = c >= 0x20 && c < 0x7F ? c : '?';
    }
    return text;
}

const char* namedCaps(const GstStructure* s) {
    // Only the unknown AVI type with an integer fourcc field is considered. Anything else gives
    // nullptr, and transformCaps drops it.
    int fourcc = 0;
    if (!gst_structure_has_name(s, "video/x-avi-unknown") ||
        !gst_structure_get_int(s, "fourcc", &fourcc))
        return nullptr;
    const QByteArray text = fourccText(guint32(fourcc));
    for (const Naming& n : kNamings) {
        if (text == n.fourcc)
            return n.caps;
    }
    return nullptr;
}

struct TelvoAviNamer {
    GstBaseTransform parent;
};
struct TelvoAviNamerClass {
    GstBaseTransformClass parentClass;
};

G_DEFINE_TYPE(TelvoAviNamer, telvo_avi_namer, GST_TYPE_BASE_TRANSFORM)

// Downstream: the named codec, keeping the picture's size, rate and FourCC. Upstream: any
// AVI stream of a FourCC that names a codec.
GstCaps* transformCaps(GstBaseTransform*, GstPadDirection direction, GstCaps* caps,
                       GstCaps* filter) {
    GstCaps* result = gst_caps_new_empty();
    if (direction == GST_PAD_SINK) {
        for (guint i = 0; i < gst_caps_get_size(caps); ++i) {
            const GstStructure* in = gst_caps_get_structure(caps, i);
            const char* name = namedCaps(in);
            if (!name)
                continue;
            // The whole structure is copied, so width, height, frame rate and the fourcc field go
            // downstream with only the name changed.
            GstStructure* out = gst_structure_copy(in);
            gst_structure_set_name(out, name);
            gst_caps_append_structure(result, out);
        }
    } else {
        for (guint i = 0; i < gst_caps_get_size(caps); ++i) {
            // Upstream, the element accepts unknown AVI caps only where the downstream side offers
            // a codec in the table. It adds one empty structure per match, which accepts any
            // fields, and simplify then merges the duplicates.
            const char* name = gst_structure_get_name(gst_caps_get_structure(caps, i));
            for (const Naming& n : kNamings) {
                if (std::strcmp(name, n.caps) == 0) {
                    gst_caps_append_structure(result,
                                              gst_structure_new_empty("video/x-avi-unknown"));
                    break;
                }
            }
        }
        result = gst_caps_simplify(result);
    }
    if (filter) {
        // The filter is what the other side already allows. Intersecting with it first keeps the
        // filter's order of preference.
        GstCaps* both = gst_caps_intersect_full(filter, result, GST_CAPS_INTERSECT_FIRST);
        gst_caps_unref(result);
        result = both;
    }
    return result;
}

void telvo_avi_namer_class_init(TelvoAviNamerClass* klass) {
    static GstStaticPadTemplate sinkTemplate = GST_STATIC_PAD_TEMPLATE(
        "sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS("video/x-avi-unknown"));
    static GstStaticPadTemplate srcTemplate =
        GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS,
                                GST_STATIC_CAPS("video/x-vp9; video/x-av1; video/x-prores"));
    GstElementClass* element = GST_ELEMENT_CLASS(klass);
    gst_element_class_add_static_pad_template(element, &sinkTemplate);
    gst_element_class_add_static_pad_template(element, &srcTemplate);
    // A parser to decodebin, which plugs it for the streams the AVI reader leaves unnamed.
    gst_element_class_set_static_metadata(element, "AVI codec namer", "Codec/Parser/Video",
                                          "Names video codecs the AVI reader leaves unknown",
                                          "Dunmere's Telvo Player");
    GstBaseTransformClass* transform = GST_BASE_TRANSFORM_CLASS(klass);
    transform->transform_caps = transformCaps;
    // Combined with passthrough set in init, buffers always go on unchanged even though input and
    // output caps differ. Only the caps name the codec.
    transform->passthrough_on_same_caps = FALSE;
}

void telvo_avi_namer_init(TelvoAviNamer* self) {
    gst_base_transform_set_passthrough(GST_BASE_TRANSFORM(self), TRUE);
}

} // namespace

void registerNamer() {
    // A null plugin registers the element for this process alone. Primary rank puts it among the
    // elements decodebin picks.
    gst_element_register(nullptr, "telvoavinamer", GST_RANK_PRIMARY, telvo_avi_namer_get_type());
}

QString codecName(const GstCaps* caps) {
    if (!caps || gst_caps_is_empty(caps) || gst_caps_is_any(caps))
        return QString();
    // Only the first structure is looked at.
    const GstStructure* s = gst_caps_get_structure(caps, 0);
    int fourcc = 0;
    // Caps with a fourcc field give its four characters; otherwise the media type's name is used.
    if (gst_structure_get_int(s, "fourcc", &fourcc))
        return QString::fromLatin1(fourccText(guint32(fourcc)));
    return QString::fromUtf8(gst_structure_get_name(s));
}

} // namespace media::avicodecs
