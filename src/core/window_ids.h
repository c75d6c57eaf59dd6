// Window ids of the main frame and its panels. Panels find each other only
// through these ids, and the worker's reports are addressed by them.
#ifndef CORE_WINDOW_IDS_H
#define CORE_WINDOW_IDS_H

enum {
  ID_MAIN_FRAME = 2000,
  ID_TITLE_WINDOW = 2001,
  ID_MENU_BAR = 2002,
  ID_TOOL_BAR = 2003,
  ID_RADIO_BAR = 2004,
  ID_BACKGROUND = 2005,
  ID_FILE_LIST = 2006,
  ID_OUTPUT_WINDOW = 2007,
  ID_PREVIEW_WINDOW = 2008,
  ID_PAGE_RANGE_WINDOW = 2009,
  ID_START_WINDOW = 2010,
  ID_TITLE_CLOSE = 2011,
  ID_TITLE_MINIMIZE = 2012,
  ID_TITLE_LABEL = 2013,
  ID_FILE_GRID = 2014,
};

#endif
