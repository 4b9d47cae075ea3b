/*
 * Fills in the framework's configuration by value: an instrument with no audio input and a stereo
 * output, whose parameter count follows kNumParams.
 */
#include "core/ZentarilConfig.h"

#include "presets/ZentarilParamIds.h"

iplug::Config MakeZentarilConfig()
{
  iplug::Config c;
  c.nParams = kNumParams;
  c.nPresets = 1;
  c.channelIOStr = "0-2";
  c.pluginName = "Zentaril";
  c.productName = "Zentaril";
  c.mfrName = "Tavrolmede";
  c.vendorVersion = 0x00010000;
  c.uniqueID = iplug::FourCC("ZnTl");
  c.mfrID = iplug::FourCC("Tavr");
  c.latency = 0;
  c.plugDoesMidiIn = true;
  c.plugDoesMidiOut = false;
  c.plugDoesMPE = true;
  c.plugDoesChunks = true;
  c.plugType = 1;
  c.plugHasUI = true;
  c.plugWidth = 800;
  c.plugHeight = 600;
  // The size limits run from a third of the default, rounded down (800 / 3 = 266), to three times
  // it.
  c.plugMinWidth = 266;
  c.plugMaxWidth = 2400;
  c.plugMinHeight = 200;
  c.plugMaxHeight = 1800;
  c.plugHostResize = false;
  c.bundleID = "";
  c.appGroupID = "";
  return c;
}
