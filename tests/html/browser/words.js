// Run in the page after load: every word of the body's text as "x<TAB>word",
// one per line, written into the page so that --dump-dom prints it.
(function () {
  var out = [];
  var walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  var node;
  while ((node = walker.nextNode())) {
    var text = node.nodeValue;
    var re = /\S+/g, m;
    while ((m = re.exec(text))) {
      var range = document.createRange();
      range.setStart(node, m.index);
      range.setEnd(node, m.index + m[0].length);
      var rects = range.getClientRects();
      if (!rects.length) continue;
      out.push(Math.round(rects[0].left) + "\t" + m[0]);
    }
  }
  var pre = document.createElement("pre");
  pre.id = "zev-words";
  pre.textContent = "\n" + out.join("\n") + "\n";
  document.body.appendChild(pre);
})();
