#include "desktop/wallpaper_patterns.h"

#include <array>
#include <cstddef>

#include "platform/graphics.h"
#include "state/forbidden.h"

namespace kestran {

namespace {

constexpr int kLastColumn = kWallpaperColumns - 1;
constexpr int kLastRow = kWallpaperRows - 1;

// The mirror images: through the centre, left and right exchanged, top and
// bottom exchanged.
GridPlace Centre(GridPlace a) { return {kLastColumn - a.column, kLastRow - a.row}; }
GridPlace Across(GridPlace a) { return {kLastColumn - a.column, a.row}; }
GridPlace Upright(GridPlace a) { return {a.column, kLastRow - a.row}; }

void Put(ShellState& state, GridPlace place) {
  PutImage(state, PlaceLeft(place), PlaceTop(place), state.wallpaperTile, PutMode::Replace);
}

// A path of up to one place in two, the moving place of the patterns that
// put more than one place a step.
struct Path {
  std::array<GridPlace, 140> places{};
  std::size_t length = 0;
  void Add(int column, int row) { places[length++] = {column, row}; }
};

// Visits lineCount lines in turn (firstLine, firstLine + lineStep, ...) and on
// each alongCount places (firstAlong, firstAlong + alongStep, ...), in the
// opposite direction on every second line.
enum class Lines : std::uint8_t { Rows, Columns };
void Snake(Path& path, Lines lines, int firstLine, int lineStep, int lineCount, int firstAlong, int alongStep,
           int alongCount) {
  for (int n = 0; n < lineCount; ++n) {
    const int line = firstLine + lineStep * n;
    for (int m = 0; m < alongCount; ++m) {
      const int k = n % 2 == 0 ? m : alongCount - 1 - m;
      const int along = firstAlong + alongStep * k;
      if (lines == Lines::Rows) {
        path.Add(along, line);
      } else {
        path.Add(line, along);
      }
    }
  }
}

// Moves one place diagonally, bouncing off the edges of columns 0..lastColumn
// and rows 0..lastRow: a coordinate that leaves its range turns round and
// steps back to the edge, so the edge line is visited twice in a row.
struct Bouncer {
  GridPlace at{0, 0};
  int columnStep = 1;
  int rowStep = 1;
  void Move(int lastColumn, int lastRow) {
    at.column += columnStep;
    at.row += rowStep;
    if (at.row < 0 || at.row > lastRow) {
      rowStep = -rowStep;
      at.row += rowStep;
    }
    if (at.column < 0 || at.column > lastColumn) {
      columnStep = -columnStep;
      at.column += columnStep;
    }
  }
};

// Checkerboard: even rows with their partners on the odd rows below the
// centre, then even columns with their mirrors.
void LayCheckerboard(ShellState& state) {
  for (int row = 0; row <= 12; row += 2) {
    const bool leftToRight = row % 4 == 0;
    for (int n = 0; n < 10; ++n) {
      const int column = leftToRight ? 2 * n : 18 - 2 * n;
      Put(state, {column, row});
      Put(state, {column + 1, kLastRow - row});
    }
  }
  for (int column = 0; column <= 18; column += 2) {
    const bool upwards = column % 4 == 0;
    for (int n = 0; n < 7; ++n) {
      const GridPlace a{column, upwards ? 13 - 2 * n : 1 + 2 * n};
      Put(state, a);
      Put(state, Centre(a));
    }
  }
}

// Spiral: clockwise and inwards from the top-left corner.
void LaySpiral(ShellState& state) {
  constexpr int kColumnStep[4] = {1, 0, -1, 0};  // right, down, left, up
  constexpr int kRowStep[4] = {0, 1, 0, -1};
  GridPlace at{-1, 0};
  int across = kWallpaperColumns;
  int down = kWallpaperRows - 1;
  for (int run = 0; across >= 7; ++run) {
    const int direction = run % 4;
    const int length = direction % 2 == 0 ? across-- : down--;
    for (int n = 0; n < length; ++n) {
      at.column += kColumnStep[direction];
      at.row += kRowStep[direction];
      Put(state, at);
    }
  }
}

// Zigzag: along the diagonals from the top-left corner, with the mirror from
// the bottom-right; after the 119th step the path jumps past the corner that
// the bounces cannot turn.
void LayZigzag(ShellState& state) {
  GridPlace a{0, 0};
  int columnStep = -1;
  int rowStep = 1;
  for (int step = 1; step <= 140; ++step) {
    Put(state, a);
    Put(state, Centre(a));
    a.column += columnStep;
    a.row += rowStep;
    if (step == 119) {
      a = {2, kLastRow};
      columnStep = -columnStep;
      rowStep = -rowStep;
    }
    if (a.row < 0) {
      columnStep = -columnStep;
      rowStep = -rowStep;
      a.row = 0;
    }
    if (a.row > kLastRow) {
      columnStep = -columnStep;
      rowStep = -rowStep;
      a.row = kLastRow;
    }
    if (a.column > kLastColumn) {
      columnStep = -columnStep;
      rowStep = -rowStep;
      a.column = kLastColumn;
    }
    if (a.column < 0) {
      columnStep = -columnStep;
      rowStep = -rowStep;
      a.column = 0;
    }
  }
}

void LayColumnSnake(ShellState& state) {
  Path path;
  Snake(path, Lines::Columns, 0, 1, kWallpaperColumns, 0, 2, 7);
  for (std::size_t n = 0; n < path.length; ++n) {
    Put(state, path.places[n]);
    Put(state, Centre(path.places[n]));
  }
}

void LayBounce(ShellState& state) {
  Bouncer a;
  for (int step = 0; step < 140; ++step) {
    Put(state, a.at);
    Put(state, Centre(a.at));
    a.Move(kLastColumn, kLastRow);
  }
}

// The top-left quarter, columns 0..9 of rows 0..6, row by row.
Path QuarterByRows() {
  Path path;
  Snake(path, Lines::Rows, 0, 1, 7, 0, 1, 10);
  return path;
}

void LayHalves(ShellState& state) {
  const Path a = QuarterByRows();
  Path b;
  Snake(b, Lines::Columns, 0, 1, 10, 13, -1, 7);
  for (std::size_t n = 0; n < a.length; ++n) {
    Put(state, a.places[n]);
    Put(state, b.places[n]);
    Put(state, Centre(a.places[n]));
    Put(state, Centre(b.places[n]));
  }
}

void LayQuadrants(ShellState& state) {
  const Path a = QuarterByRows();
  for (std::size_t n = 0; n < a.length; ++n) {
    Put(state, a.places[n]);
    Put(state, Centre(a.places[n]));
    Put(state, Across(a.places[n]));
    Put(state, Upright(a.places[n]));
  }
}

void LayRowSnake(ShellState& state) {
  Path path;
  Snake(path, Lines::Rows, 0, 2, 7, 0, 1, kWallpaperColumns);
  for (std::size_t n = 0; n < path.length; ++n) {
    Put(state, path.places[n]);
    Put(state, Centre(path.places[n]));
  }
}

void LayQuadrantBounce(ShellState& state) {
  Bouncer a;
  for (int step = 0; step < 70; ++step) {
    Put(state, a.at);
    Put(state, Centre(a.at));
    Put(state, Upright(a.at));
    Put(state, Across(a.at));
    a.Move(9, 6);
  }
}

void LayInterleave(ShellState& state) {
  Path a;
  Snake(a, Lines::Rows, 0, 2, 7, 0, 2, 10);
  Path b;
  Snake(b, Lines::Columns, kLastColumn, -2, 10, 0, 2, 7);
  for (std::size_t n = 0; n < a.length; ++n) {
    Put(state, a.places[n]);
    Put(state, Centre(a.places[n]));
    Put(state, b.places[n]);
    Put(state, Centre(b.places[n]));
  }
}

}  // namespace

void LayWallpaperPattern(ShellState& state, int pattern) {
  switch (pattern) {
    case 1: LayCheckerboard(state); break;
    case 2: LaySpiral(state); break;
    case 3: LayZigzag(state); break;
    case 4: LayColumnSnake(state); break;
    case 5: LayBounce(state); break;
    case 6: LayHalves(state); break;
    case 7: LayQuadrants(state); break;
    case 8: LayRowSnake(state); break;
    case 9: LayQuadrantBounce(state); break;
    case 10: LayInterleave(state); break;
    default: break;
  }
}

}  // namespace kestran
