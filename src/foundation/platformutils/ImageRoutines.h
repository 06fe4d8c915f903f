#pragma once

#include "foundation/platformutils/GPImage.h"

#include <QImage>

#include <memory>

class QIODevice;

// Pages of a multi-page image.
int GetImagePageCount(const TGPImage &Image);
bool IsImageStatusOk(const TGPImage &Image);
// Makes page PageIndex (from 0) the active one.
TGPStatus SelectImagePage(TGPImage &Image, int PageIndex);
// Reads an image from the stream (which stays the caller's); colour profiles are not applied.
// A stream that holds no readable image gives an image whose status is not gpOk.
std::unique_ptr<TGPImage> LoadGPImageFromStream(QIODevice &Stream);
// Makes Bitmap a Width x Height 32-bit image with premultiplied alpha, every pixel 0
// (transparent black).
void PrepareAlphaBitmap(QImage &Bitmap, int Width, int Height);
// The active page drawn at (0, 0) at full size onto a bitmap prepared as above.
QImage ImageToBitmap(const TGPImage &Image);
