// What the rules module imports from the page's script (uMain.js gives each
// function at instantiation); named here only so that the linker takes them
// as imports.
mergeInto(LibraryManager.library, {
  FieldHolds: function () {},
});
