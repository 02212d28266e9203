// Keeps the static library non-empty while subsystems are added.
namespace refine_detail { int refine_library_anchor = 0; }
