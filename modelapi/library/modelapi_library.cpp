// libmodelapi.so is made of the whole of modelapi_core and the entity model it uses (see
// CMakeLists.txt); a shared library needs at least one source of its own, and this is it.
