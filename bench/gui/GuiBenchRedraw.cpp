// Full redraws of every page of the plug-in built into this program, in a real X window
// with a GL 3.3 context: the cairo drawing and the upload and swap, timed apart.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "bench/gui/GuiBench.h"
#include "core/Zentaril.h"
#include "editor/layout/BottomStripMasterFader.h"
#include "editor/layout/EditorFrame.h"
#include "editor/layout/PageGroups.h"
#include "framework/clap/clap_abi.h"
#include "framework/clap/clap_ext_gui.h"
#include "framework/plug/IPlugTaskThread.h"
#include "platform/linux/IGraphicsLinux.h"
#include "platform/linux/RealWindow.h"
#include "tools/clap_host/AudioThread.h"
#include "tools/clap_host/HostCallbacks.h"
#include "tools/clap_host/PluginInstance.h"
#include "tools/gui_probe/ProbeWindow.h"

// Opens the plug-in's editor through its CLAP entry, the way a host does, and times how it paints.
// RunRedrawBench builds up in nested steps an instance, a parent X window and the shown editor,
// then passes the editor's graphics and frame to the two measuring functions. MeasurePages drives
// the paints itself and reads the paint statistics after each one, while MeasureIdlePaints leaves
// painting to the UI task and compares two readings of its paint counter. Both touch the UI under
// the plug-in's task-thread lock, which they take themselves.
extern "C" const clap_plugin_entry_t clap_entry;

namespace
{
using iplug::igraphics::IGraphicsLinux;

struct Figures
{
  // Milliseconds, one entry per paint in each list. The total has its own list because medians do
  // not add up: draws 1, 2, 9 with uploads 9, 1, 2 have medians of 2 and 2, but their sums 10, 3,
  // 11 have a median of 10.
  std::vector<double> draw, present, total;
};

// Takes a copy, since sorting would break the pairing between the caller's lists. An even count
// yields the upper middle value: 1, 2, 3, 4 gives 3. An empty list gives 0, which the meter
// columns show when no message caused a paint.
double Median(std::vector<double> v)
{
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double Max(const std::vector<double>& v) { return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()); }

void Record(Figures& f, const IGraphicsLinux::PaintStats& s)
{
  f.draw.push_back(s.drawMs);
  f.present.push_back(s.presentMs);
  f.total.push_back(s.drawMs + s.presentMs);
}

const char* const kPages[] = {"M", "ST", "1", "2", "3", "4", "5", "6", "A", "P", "S"};

void MeasurePages(IGraphicsLinux& ui, EditorFrame& frame, int frames)
{
  std::printf("\nfull redraw per page, ms (median and max of %d frames after a cold one)\n", frames);
  std::printf("%-5s %7s | %7s %7s | %7s %7s | %7s %7s | %11s %11s %9s\n", "page", "cold", "draw", "max", "upload",
              "max", "total", "max", "meter draw", "meter upl.", "region");
  float meters[3] = {0.f, 0.f, 0.f};
  for (const char* page : kPages)
  {
    // Held for the page's whole run, so switching, painting and reading the statistics happen
    // under one hold; it is released between pages.
    IPlugTaskThread::ScopeLock lock;
    ShowPageGroup(&ui, page, &frame);
    ui.SetAllControlsDirty();
    ui.Paint();
    ui.SetAllControlsClean();
    // A copy, so the paints below cannot change it. The first paint after the switch stays out of
    // the medians.
    const auto cold = ui.GetPaintStats();
    Figures full;
    for (int i = 0; i < frames; ++i)
    {
      // Everything is marked dirty again before each paint, and clean after it. The last cleaning
      // also matters to the meter loop, where IsDirty should report what the message touched and
      // not leftovers from here.
      ui.SetAllControlsDirty();
      ui.Paint();
      ui.SetAllControlsClean();
      Record(full, ui.GetPaintStats());
    }
    // One meter message, then the paint it causes.
    Figures meter;
    for (int i = 0; i < frames; ++i)
    {
      // Steps the middle level from 0.10 to 0.48 and starts again at i = 20, so two messages in a
      // row never carry the same value.
      meters[1] = 0.1f + 0.02f * static_cast<float>(i % 20);
      ui.SendControlMsgFromDelegate(Zentaril::kCtrlTagMasterFader, MasterFader::kMsgTagMeters, sizeof meters, meters);
      std::vector<iplug::igraphics::IRECT> dirty;
      // A message that leaves nothing dirty adds no figures, so the meter lists can be shorter
      // than the frame count.
      if (ui.IsDirty(dirty))
      {
        ui.Paint(dirty);
        ui.SetAllControlsClean();
        Record(meter, ui.GetPaintStats());
      }
    }
    // Read after the meter loop, so the uploads are those of the last paint made. The row shows
    // the size of the first region, and the extra line below gives the count whenever it is not
    // exactly one.
    const auto& s = ui.GetPaintStats();
    std::printf("%-5s %7.2f | %7.2f %7.2f | %7.2f %7.2f | %7.2f %7.2f | %11.2f %11.2f %4dx%-4d\n", page,
                cold.drawMs + cold.presentMs, Median(full.draw), Max(full.draw), Median(full.present),
                Max(full.present), Median(full.total), Max(full.total), Median(meter.draw), Median(meter.present),
                s.uploads.empty() ? 0 : s.uploads[0].w, s.uploads.empty() ? 0 : s.uploads[0].h);
    if (s.uploads.size() != 1) std::printf("      (%zu regions in the meter's frame)\n", s.uploads.size());
  }
}

// Paints per second of the UI task with nothing changing, on the main page.
void MeasureIdlePaints(IGraphicsLinux& ui, EditorFrame& frame, double seconds)
{
  uint64_t before = 0;
  {
    IPlugTaskThread::ScopeLock lock;
    ShowPageGroup(&ui, kPageMain, &frame);
  }
  // Lets the paints caused by the page switch die down before the first count. The lock is
  // released during both sleeps, as the UI task has to be free to paint.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  {
    IPlugTaskThread::ScopeLock lock;
    before = ui.GetPaintStats().paints;
  }
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  IPlugTaskThread::ScopeLock lock;
  const uint64_t paints = ui.GetPaintStats().paints - before;
  std::printf("\nidle editor on the main page: %.1f paints per second over %.0f s\n",
              static_cast<double>(paints) / seconds, seconds);
}
} // namespace

// Returns 0 only once both measurements have run, otherwise 1.
int RunRedrawBench(int frames)
{
  HostCallbacks::SetMainThread();
  clap_entry.init("");
  const auto* factory = static_cast<const clap_plugin_factory_t*>(clap_entry.get_factory(CLAP_PLUGIN_FACTORY_ID));
  int result = 1;
  {
    // This inner scope ends before deinit, so the instance and its thread are gone by then. The
    // thread is declared first because the instance refers to it.
    AudioThread audio;
    PluginInstance instance(audio);
    std::string error;
    const clap_plugin_descriptor_t* descriptor = factory ? factory->get_plugin_descriptor(factory, 0) : nullptr;
    if (descriptor && instance.Create(factory, descriptor->id, error))
    {
      const clap_plugin_t* plugin = instance.Plugin();
      const auto* gui = static_cast<const clap_plugin_gui_t*>(plugin->get_extension(plugin, CLAP_EXT_GUI));
      // The void pointer goes back to the framework's class first; casting it straight to the
      // derived class could give a wrong address. The dynamic cast then checks the type.
      auto* plug = dynamic_cast<Zentaril*>(static_cast<iplug::IPlugCLAP*>(plugin->plugin_data));
      if (gui && plug && gui->create(plugin, CLAP_WINDOW_API_X11, false))
      {
        gui->set_scale(plugin, 1.0);
        uint32_t width = 800, height = 600;
        gui->get_size(plugin, &width, &height);
        // The parent window lives until the end of this block, so gui->destroy takes the editor
        // down while its parent still exists.
        ProbeWindow parent(static_cast<uint16_t>(width), static_cast<uint16_t>(height));
        clap_window_t window{};
        window.api = CLAP_WINDOW_API_X11;
        window.x11 = parent.Window();
        if (parent.IsOpen() && gui->set_parent(plugin, &window) && gui->show(plugin))
        {
          IGraphicsLinux* ui = nullptr;
          {
            IPlugTaskThread::ScopeLock lock;
            ui = dynamic_cast<IGraphicsLinux*>(plug->GetUI());
          }
          auto* frame = static_cast<EditorFrame*>(plug->EditorSide());
          if (ui && frame)
          {
            std::printf("editor %u x %u, %s\n", width, height,
                        ui->PutsFramesDirectly()      ? "software GL: frames put into the window as plain pixels"
                        : !ui->PresentsWithGL()       ? "plain image"
                        : RealWindow::CanShowRegion() ? "GL texture, partial frames shown by sub-buffer copy"
                                                      : "GL texture, frames swapped whole");
            MeasurePages(*ui, *frame, frames);
            MeasureIdlePaints(*ui, *frame, 3.0);
            result = 0;
          }
        }
        gui->destroy(plugin);
      }
      if (result != 0) std::fprintf(stderr, "the editor did not open\n");
    }
    instance.Destroy();
  }
  clap_entry.deinit();
  return result;
}
