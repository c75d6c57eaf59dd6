// Expands and collapses the contents tree of frame.html: a click on a
// folder's box or name opens or closes its list; a click on a folder's link
// opens the page and the list.
(function () {
  function childList(item) {
    for (var child = item.firstElementChild; child; child = child.nextElementSibling) {
      if (child.tagName === "UL") return child;
    }
    return null;
  }

  function setOpen(item, open) {
    var list = childList(item);
    if (!list) return;
    list.style.display = open ? "" : "none";
    item.classList.toggle("expandable", !open);
    item.classList.toggle("collapsable", open);
    var box = item.firstElementChild;
    if (box && box.classList.contains("hitarea")) {
      box.classList.toggle("expandable-hitarea", !open);
      box.classList.toggle("collapsable-hitarea", open);
    }
  }

  function isOpen(item) {
    var list = childList(item);
    return list !== null && list.style.display !== "none";
  }

  var current = null;

  document.addEventListener("click", function (event) {
    var target = event.target;
    if (!target || !target.closest) return;
    var link = target.closest("a");
    if (link) {
      if (current) current.classList.remove("current");
      current = link;
      link.classList.add("current");
    }
    var box = target.closest(".hitarea, span.folder");
    if (!box) return;
    var item = box.parentNode;
    if (link) {
      setOpen(item, true);
    } else {
      setOpen(item, !isOpen(item));
    }
  });
})();
