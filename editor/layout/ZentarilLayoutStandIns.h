#pragma once

struct PageBuildContext;
class EditorFrame;

// Until the main page stands: the subtitle and one row of standard controls bound to
// real parameters (master level, oscillator 1 level, oversampling, the Speed filter
// type), on the main page.
void BuildStandInMainPage(PageBuildContext& ctx);

// Gives every page that has no builder yet its stand-in (only the main page has one).
void RegisterStandInPages(EditorFrame& frame);
