#pragma once

namespace iplug
{
class IParam;

namespace igraphics
{
// What the controls need from the plug-in: parameter edits go out through it, and
// parameters are read from it for display. The plug-in base implements it.
class IEditorDelegate
{
public:
  virtual ~IEditorDelegate() = default;

  // A user edit of a parameter, normalised 0..1.
  virtual void SendParameterValueFromUI(int paramIdx, double normalizedValue) = 0;
  // The gesture around a drag: the host groups the values in between.
  virtual void BeginInformHostOfParamChangeFromUI(int paramIdx) = 0;
  virtual void EndInformHostOfParamChangeFromUI(int paramIdx) = 0;
  // A press in the editor went down or came back up: what it changed outside the
  // parameters reaches the host as one change, when the press ends.
  virtual void BeginEditorGesture() {}
  virtual void EndEditorGesture() {}
  // The parameter, or null for an index out of range.
  virtual const IParam* GetParam(int paramIdx) const = 0;
  virtual int NParams() const = 0;
  // The editor asks to be drawn at `scale` (its corner resizer). A delegate that owns
  // the editor's window answers true and applies it when the host agrees to the new
  // window size; false leaves the editor to rescale itself.
  virtual bool RequestEditorScale(float /*scale*/) { return false; }
};
} // namespace igraphics
} // namespace iplug
