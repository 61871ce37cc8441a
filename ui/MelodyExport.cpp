#include "ui/MelodyExport.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <stdexcept>

#include "pianoroll/RollLayout.h"
#include "pianoroll/RollSvg.h"
#include "sound/ExportFile.h"
#include "sound/MidiWriter.h"
#include "sound/WavWriter.h"
#include "texts/Language.h"
#include "ui/RollPainter.h"
#include "workbench/ExportPaths.h"
#include "workbench/ListMelodySteps.h"

namespace {

// As varnel show draws its PNG: twice the SVG's size.
constexpr double PngScale = 2;
constexpr const char* Software = "VarnelKompozitor " VARNEL_VERSION;

void WriteText(const std::string& path, const std::string& text) {
    ExportFile file(path);
    file.Write(text.data(), text.size());
    file.Commit();
}

std::string PngBytes(const RollPicture& picture) {
    QImage image(static_cast<int>(std::ceil(picture.width)),
                 static_cast<int>(std::ceil(picture.height)), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        PaintRoll(painter, picture);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        throw std::bad_alloc();
    return bytes.toStdString();
}

} // namespace

const char* FileEnding(ExportFormat format) {
    switch (format) {
    case ExportFormat::Wav:
        return ".wav";
    case ExportFormat::Midi:
        return ".mid";
    case ExportFormat::Svg:
        return ".svg";
    case ExportFormat::Png:
        return ".png";
    }
    return "";
}

void ExportMelody(MelodyState& state, const TMelod& melody, const TimedMelody& shown,
                  ExportFormat format, const std::string& path) {
    if (const char* melodyFile = MelodyFileAt(path))
        throw std::runtime_error(
            TrFormat("%1 — файл мелодий %2; выберите для экспорта другое имя", {path, melodyFile}));
    const ExportLabels labels{shown.title, shown.settings, Software};
    switch (format) {
    case ExportFormat::Wav: {
        WavWriter wav(path, labels);
        PlayListMelody(state, melody, wav);
        wav.Close();
        break;
    }
    case ExportFormat::Midi: {
        MidiWriter midi(path, state.NotaFreq, labels);
        PlayListMelody(state, melody, midi);
        midi.Close();
        break;
    }
    case ExportFormat::Svg:
        WriteText(path, RollSvg(LayOutRoll(shown)));
        break;
    case ExportFormat::Png:
        WriteText(path, PngBytes(LayOutRoll(shown, PngScale)));
        break;
    }
}
