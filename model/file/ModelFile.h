// The model file: how a pattern document (Model.h) is stored. A 520-byte header (length, version
// 0x11000, model name and short name) and a 32-byte plan block (work area and size-offset mode)
// are followed by the sections of ModelStreams.h in this order: points, lines, polylines, Bezier
// curves, splines, texts, measures, formulas, parts, sizes, size rules, markers and the
// description. TDrpSaveLoader is the save-loader the main window registers with the document
// framework's registry (LwFiles.h), which writes through an atomic save.
//
// A file is decoded and checked whole before the document is touched, so one that is refused
// leaves the document as it was; what is refused raises EModelFileError "Неразпознат или
// повреден файл", or the index or spline error of the list a bad reference points into.
#pragma once

#include "framework/core/LwFiles.h"

#include <QByteArray>
#include <cstdint>

class TDrpModel;

constexpr int32_t ModelFileVersion = 0x11000;
constexpr int ModelHeaderSize = 520;

// Writes the whole model. A value that is not finite raises Exception and writes nothing more.
void SaveModelFile(const TDrpModel &Model, QIODevice &Stream);
// The same in memory.
QByteArray ModelFileBytes(const TDrpModel &Model);
// Reads a whole model file into the document's lists (new ones, in practice) and leaves it
// unmodified. A file must end at the description: bytes after it are damage.
void LoadModelFile(TDrpModel &Model, const QByteArray &Bytes);

class TDrpSaveLoader : public TSaveLoader {
public:
  // True for a pattern document.
  bool CanHandle(TLwFile *File) override;
  // Reads from the stream's position to its end.
  void LoadFromStream(TLwFile *File, QIODevice &Stream) override;
  void SaveToStream(TLwFile *File, QIODevice &Stream) override;
};
