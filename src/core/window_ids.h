// Window ids of the main frame and its panels. Panels find each other only
// through these ids, and the worker's reports are addressed by them.
#ifndef CORE_WINDOW_IDS_H
#define CORE_WINDOW_IDS_H

enum {
  // The page-range panel's controls.
  ID_RANGE_ALL = 10,
  ID_RANGE_PAGES = 11,
  ID_RANGE_CURRENT = 12,
  ID_RANGE_TEXT = 13,
  // The preview panel's controls.
  ID_PREVIEW_FIRST = 14,
  ID_PREVIEW_LAST = 15,
  ID_PREVIEW_PREV = 16,
  ID_PREVIEW_NEXT = 17,
  ID_PREVIEW_PAGE = 18,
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
  // The file list's commands: menu bar, toolbar and context menu.
  ID_ADD_FILE = 2015,
  ID_ADD_FOLDER = 2016,
  ID_CLEAR_ALL = 2017,
  ID_DELETE = 2018,
  ID_MOVE_UP = 2019,
  ID_MOVE_DOWN = 2020,
  ID_CONVERT_SELECTED = 2021,
  // The output panel's controls; its "Output Folder" label shares 2024.
  ID_OUTPUT_BROWSE = 2022,
  ID_OUTPUT_OPEN = 2023,
  ID_OUTPUT_DIR = 2024,
  ID_OUTPUT_CUSTOM = 2025,
  ID_OUTPUT_SOURCE = 2026,
  ID_OUTPUT_MERGE = 2027,
  ID_START = 2028,
  ID_STOP = 2029,
};

#endif
