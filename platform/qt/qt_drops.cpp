/*
 * Reads a drop's paths by index, an index past the end giving an empty string; drag_finish empties
 * the list, so it comes last.
 */
#include "platform/qt/qt_window.h"

void drag_accept_files(WindowHandle window, bool accept)
{
    main_window_of(window)->setAcceptDrops(accept);
}

unsigned drag_file_count(DropHandle drop)
{
    return static_cast<unsigned>(drop->paths.size());
}

std::string drag_query_file(DropHandle drop, unsigned index)
{
    return index < drop->paths.size() ? drop->paths[index] : std::string{};
}

void drag_finish(DropHandle drop)
{
    drop->paths.clear();
}
