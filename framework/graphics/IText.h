/*
 * Describes how a piece of text looks, as a plain value that is copied freely. The constructors
 * set the common combinations, and the With methods each return a changed copy, so calls can be
 * chained from a shared default without altering it. A null font name falls back to the default
 * font wherever one is accepted.
 */
#pragma once
#include <string>

#include "framework/graphics/IColor.h"
#include "framework/graphics/IGraphicsConstants.h"

namespace iplug::igraphics
{
constexpr float DEFAULT_TEXT_SIZE = 14.f;
constexpr const char* DEFAULT_FONT = "Roboto-Regular";

// A text style: size in logical pixels, colour, font id and alignment in a rectangle.
struct IText
{
  float mSize = DEFAULT_TEXT_SIZE;
  IColor mFGColor = DEFAULT_TEXT_FGCOLOR;
  std::string mFont = DEFAULT_FONT;
  EAlign mAlign = EAlign::Center;
  EVAlign mVAlign = EVAlign::Middle;
  float mAngle = 0.f; // degrees, clockwise, about the rectangle's centre
  IColor mTextEntryBGColor = DEFAULT_TEXTENTRY_BGCOLOR;
  IColor mTextEntryFGColor = DEFAULT_TEXTENTRY_FGCOLOR;

  IText() = default;
  // The null test on font must stay, since a std::string cannot be built from a null pointer.
  IText(float size, const IColor& color, const char* font = nullptr, EAlign align = EAlign::Center,
        EVAlign valign = EVAlign::Middle, float angle = 0.f, const IColor& teBG = DEFAULT_TEXTENTRY_BGCOLOR,
        const IColor& teFG = DEFAULT_TEXTENTRY_FGCOLOR)
    : mSize(size), mFGColor(color), mFont(font ? font : DEFAULT_FONT), mAlign(align), mVAlign(valign), mAngle(angle),
      mTextEntryBGColor(teBG), mTextEntryFGColor(teFG)
  {
  }
  // The alignment's type picks this overload or the next; the other axis keeps its centred
  // default.
  IText(float size, EVAlign valign, const IColor& color = DEFAULT_TEXT_FGCOLOR)
    : mSize(size), mFGColor(color), mVAlign(valign)
  {
  }
  IText(float size, EAlign align, const IColor& color = DEFAULT_TEXT_FGCOLOR)
    : mSize(size), mFGColor(color), mAlign(align)
  {
  }

  IText WithFGColor(const IColor& c) const
  {
    IText t = *this;
    t.mFGColor = c;
    return t;
  }
  IText WithSize(float s) const
  {
    IText t = *this;
    t.mSize = s;
    return t;
  }
  IText WithAlign(EAlign a) const
  {
    IText t = *this;
    t.mAlign = a;
    return t;
  }
  IText WithVAlign(EVAlign a) const
  {
    IText t = *this;
    t.mVAlign = a;
    return t;
  }
  IText WithFont(const char* f) const
  {
    IText t = *this;
    t.mFont = f ? f : DEFAULT_FONT;
    return t;
  }
  IText WithAngle(float a) const
  {
    IText t = *this;
    t.mAngle = a;
    return t;
  }
};

// Being a namespace-level const, it has internal linkage, so each source file that includes this
// header gets its own copy.
const IText DEFAULT_TEXT{};
} // namespace iplug::igraphics
