// SPDX-License-Identifier: GPL-3.0-or-later
#include "pianoroll/RollPng.h"

#include <cerrno>
#include <cmath>
#include <exception>
#include <memory>
#include <new>

#include <cairo.h>

#include "pianoroll/RollPalette.h"
#include "sound/SharedLibrary.h"

namespace {

// cairo is loaded only when a PNG is drawn. Linked into varnel, it and what it
// pulls in (pixman, freetype, fontconfig, the X libraries) would be loaded
// for every run of every command: each would start slower, and with little
// memory the loader would fail before varnel could report "Out of memory.".
struct Cairo {
    decltype(&cairo_image_surface_create) image_surface_create;
    decltype(&cairo_surface_status) surface_status;
    decltype(&cairo_surface_flush) surface_flush;
    decltype(&cairo_surface_write_to_png_stream) surface_write_to_png_stream;
    decltype(&cairo_surface_destroy) surface_destroy;
    decltype(&cairo_create) create;
    decltype(&cairo_status) status;
    decltype(&cairo_destroy) destroy;
    decltype(&cairo_set_source_rgb) set_source_rgb;
    decltype(&cairo_rectangle) rectangle;
    decltype(&cairo_fill) fill;
    decltype(&cairo_set_line_width) set_line_width;
    decltype(&cairo_move_to) move_to;
    decltype(&cairo_line_to) line_to;
    decltype(&cairo_stroke) stroke;
    decltype(&cairo_select_font_face) select_font_face;
    decltype(&cairo_set_font_size) set_font_size;
    decltype(&cairo_text_extents) text_extents;
    decltype(&cairo_show_text) show_text;
    decltype(&cairo_debug_reset_static_data) debug_reset_static_data;
};

// The soname of Debian's libcairo2, which libcairo2-dev brings along.
constexpr const char* CairoLibrary = "libcairo.so.2";

void FindCairo(SharedLibrary& library, Cairo& c) {
    library.Find(c.image_surface_create, "cairo_image_surface_create");
    library.Find(c.surface_status, "cairo_surface_status");
    library.Find(c.surface_flush, "cairo_surface_flush");
    library.Find(c.surface_write_to_png_stream, "cairo_surface_write_to_png_stream");
    library.Find(c.surface_destroy, "cairo_surface_destroy");
    library.Find(c.create, "cairo_create");
    library.Find(c.status, "cairo_status");
    library.Find(c.destroy, "cairo_destroy");
    library.Find(c.set_source_rgb, "cairo_set_source_rgb");
    library.Find(c.rectangle, "cairo_rectangle");
    library.Find(c.fill, "cairo_fill");
    library.Find(c.set_line_width, "cairo_set_line_width");
    library.Find(c.move_to, "cairo_move_to");
    library.Find(c.line_to, "cairo_line_to");
    library.Find(c.stroke, "cairo_stroke");
    library.Find(c.select_font_face, "cairo_select_font_face");
    library.Find(c.set_font_size, "cairo_set_font_size");
    library.Find(c.text_extents, "cairo_text_extents");
    library.Find(c.show_text, "cairo_show_text");
    library.Find(c.debug_reset_static_data, "cairo_debug_reset_static_data");
}

const LibraryFunctions<Cairo>& LoadCairo() {
    static const LibraryFunctions<Cairo> cairo(CairoLibrary, FindCairo);
    return cairo;
}

// Draws primitives on one context.
struct Painter {
    const Cairo& c;
    cairo_t* cr;

    void SetColour(RollColour colour) const {
        c.set_source_rgb(cr, colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0);
    }
    void operator()(const RollRect& r) const {
        SetColour(FillOf(r.kind));
        c.rectangle(cr, r.x, r.y, r.width, r.height);
        c.fill(cr);
    }
    void operator()(const RollLine& l) const {
        SetColour(StrokeOf(l.kind));
        c.set_line_width(cr, l.width);
        c.move_to(cr, l.x1, l.y1);
        c.line_to(cr, l.x2, l.y2);
        c.stroke(cr);
    }
    void operator()(const RollText& t) const {
        SetColour(ColourOf(t.kind));
        c.select_font_face(cr, RollFontFamily, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        c.set_font_size(cr, t.size);
        double x = t.x;
        if (t.anchor == TextAnchor::End) {
            cairo_text_extents_t extents;
            c.text_extents(cr, t.text.c_str(), &extents);
            x -= extents.x_advance;
        }
        c.move_to(cr, x, t.y);
        c.show_text(cr, t.text.c_str());
    }
};

// cairo hands the encoded PNG over in pieces; a failed write is kept to be
// reported as it was, not as cairo's general write error.
struct PngStream {
    ExportFile* file;
    std::exception_ptr failure;
};

cairo_status_t WritePiece(void* closure, const unsigned char* data, unsigned int length) {
    auto* stream = static_cast<PngStream*>(closure);
    try {
        stream->file->Write(data, length);
        return CAIRO_STATUS_SUCCESS;
    } catch (...) {
        stream->failure = std::current_exception();
        return CAIRO_STATUS_WRITE_ERROR;
    }
}

void Check(cairo_status_t status, const ExportFile& file) {
    if (status == CAIRO_STATUS_SUCCESS)
        return;
    if (status == CAIRO_STATUS_NO_MEMORY)
        throw std::bad_alloc();
    throw file.ErrorFor(EIO);
}

void Draw(const Cairo& c, const RollPicture& picture, ExportFile& file) {
    const auto destroySurface = [&c](cairo_surface_t* surface) { c.surface_destroy(surface); };
    const std::unique_ptr<cairo_surface_t, decltype(destroySurface)> surface(
        c.image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(std::ceil(picture.width)),
                               static_cast<int>(std::ceil(picture.height))),
        destroySurface);
    Check(c.surface_status(surface.get()), file);
    {
        const auto destroyContext = [&c](cairo_t* cr) { c.destroy(cr); };
        const std::unique_ptr<cairo_t, decltype(destroyContext)> cr(c.create(surface.get()),
                                                                    destroyContext);
        Check(c.status(cr.get()), file);
        const Painter painter{c, cr.get()};
        for (const RollPrimitive& primitive : picture.primitives)
            std::visit(painter, primitive);
        Check(c.status(cr.get()), file);
    }
    c.surface_flush(surface.get());
    PngStream stream{&file, nullptr};
    const cairo_status_t status = c.surface_write_to_png_stream(surface.get(), WritePiece, &stream);
    if (stream.failure)
        std::rethrow_exception(stream.failure);
    Check(status, file);
}

} // namespace

void WriteRollPng(const RollPicture& picture, ExportFile& file) {
    const LibraryFunctions<Cairo>& library = LoadCairo();
    const Cairo* cairo = library.Get();
    // A cairo that is missing is the system's error; one that could not be
    // loaded for want of descriptors or memory says so.
    if (cairo == nullptr && library.ShortOfResources())
        throw EInOutError(ELIBACC, library.Problem()).OnFile(file.Target());
    if (cairo == nullptr)
        throw file.ErrorFor(ELIBACC);
    Draw(*cairo, picture, file);
    // The font and glyph caches are not needed again in this run.
    cairo->debug_reset_static_data();
}
