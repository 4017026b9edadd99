// Shows a Tesselor tile pyramid with OpenSeadragon.
//
// The pages are opened straight from disk (file://), where a script may load
// images beside the page but may not read other files. So the size of the
// image is patched into the PanoJS page, while the OpenZoom and Deep Zoom
// pages read their XML descriptors only when served over http(s) and
// otherwise find the pyramid by loading tiles: the coarsest level first,
// then per finer level whether the column and row the level may add exist,
// and the size of the last tiles. Nothing is loaded from the network.
(function (global) {
  'use strict';

  var state = { ready: false, error: null, width: 0, height: 0, tileSize: 0, imageRect: null };
  global.tesselorState = state;

  function pad5(n) {
    var s = String(n);
    while (s.length < 5) s = '0' + s;
    return s;
  }

  // Tile names come from the input's file name: each path part is encoded.
  function encodePath(path) {
    return path.split('/').map(encodeURIComponent).join('/');
  }

  function isServed() {
    return global.location.protocol === 'http:' || global.location.protocol === 'https:';
  }

  function showError(elementId, text) {
    state.error = text;
    var element = document.getElementById(elementId);
    if (element) {
      var note = document.createElement('p');
      note.className = 'tesselor-error';
      note.textContent = text;
      element.appendChild(note);
    }
  }

  // Resolves to the image's natural size, or null when it does not load.
  var sizes = {};
  function loadSize(url) {
    if (!sizes[url]) {
      sizes[url] = new Promise(function (resolve) {
        var image = new Image();
        image.onload = function () { resolve({ w: image.naturalWidth, h: image.naturalHeight }); };
        image.onerror = function () { resolve(null); };
        image.src = url;
      });
    }
    return sizes[url];
  }

  // The first of the urls that loads, as {url, w, h}, or null.
  async function loadFirst(urls) {
    for (var i = 0; i < urls.length; i++) {
      var size = await loadSize(urls[i]);
      if (size) return { url: urls[i], w: size.w, h: size.h };
    }
    return null;
  }

  // Walks the tiles from the coarsest level (0) to the finest. Each finer
  // level has twice the columns of the one above it, or one fewer; only the
  // coarsest may have a second column or row. urlsOf(level, x, y, levels)
  // gives the names the tile may have, given the levels found so far.
  // Returns per level {cols, rows, firstW, firstH, lastW, lastH}.
  async function walkLevels(urlsOf) {
    var levels = [];
    for (var level = 0; level < 32; level++) {
      var first = await loadFirst(urlsOf(level, 0, 0, levels));
      if (!first) break;
      var info = { cols: 1, rows: 1, firstW: first.w, firstH: first.h, lastW: first.w, lastH: first.h };
      levels.push(info);
      var prev = level > 0 ? levels[level - 1] : { cols: 1, rows: 1 };
      var maxCols = level > 0 ? 2 * prev.cols : 2, maxRows = level > 0 ? 2 * prev.rows : 2;
      info.cols = maxCols - 1;
      var extra = await loadFirst(urlsOf(level, maxCols - 1, 0, levels));
      if (extra) {
        info.cols = maxCols;
        info.lastW = extra.w;
      } else if (info.cols > 1) {
        var lastCol = await loadFirst(urlsOf(level, info.cols - 1, 0, levels));
        if (!lastCol) throw new Error('tile ' + level + '/' + (info.cols - 1) + ',0 is missing');
        info.lastW = lastCol.w;
      }
      info.rows = maxRows - 1;
      var extraRow = await loadFirst(urlsOf(level, 0, maxRows - 1, levels));
      if (extraRow) {
        info.rows = maxRows;
        info.lastH = extraRow.h;
      } else if (info.rows > 1) {
        var lastRow = await loadFirst(urlsOf(level, 0, info.rows - 1, levels));
        if (!lastRow) throw new Error('tile ' + level + '/0,' + (info.rows - 1) + ' is missing');
        info.lastH = lastRow.h;
      }
    }
    if (levels.length === 0) throw new Error('no tiles found beside this page');
    return levels;
  }

  // The full-resolution level's tiles are crops of the image itself.
  function fullSize(levels, tileSize) {
    var top = levels[levels.length - 1];
    return {
      width: top.cols > 1 ? (top.cols - 1) * tileSize + top.lastW : top.firstW,
      height: top.rows > 1 ? (top.rows - 1) * tileSize + top.lastH : top.firstH
    };
  }

  async function fetchXml(url) {
    var response = await fetch(url, { cache: 'no-cache' });
    if (!response.ok) throw new Error(url + ': ' + response.status);
    var doc = new DOMParser().parseFromString(await response.text(), 'application/xml');
    if (doc.getElementsByTagName('parsererror').length) throw new Error(url + ': not XML');
    return doc;
  }

  function positiveInt(text) {
    var n = parseInt(text, 10);
    if (!(n > 0)) throw new Error('bad number "' + text + '"');
    return n;
  }

  function open(elementId, tileSource, width, height, tileSize) {
    state.width = width;
    state.height = height;
    state.tileSize = tileSize;
    var viewer = global.OpenSeadragon({
      id: elementId,
      prefixUrl: 'openseadragon/images/',
      // WebGL refuses images of other file:// pages; a 2-D canvas draws them.
      drawer: 'canvas',
      showNavigator: false,
      visibilityRatio: 1,
      tileSources: tileSource
    });
    global.tesselorViewer = viewer;
    viewer.addHandler('open-failed', function (event) { showError(elementId, String(event.message)); });
    // A tile the viewer asked for and could not load: the page does not
    // show the whole picture.
    state.failedTiles = [];
    viewer.addHandler('tile-load-failed', function (event) {
      state.failedTiles.push(event.tile && event.tile.getUrl ? event.tile.getUrl() : String(event.message));
    });
    // The viewer's levels a tile was loaded of, for whoever checks the page.
    state.loadedLevels = [];
    viewer.addHandler('tile-loaded', function (event) {
      if (state.loadedLevels.indexOf(event.tile.level) < 0) state.loadedLevels.push(event.tile.level);
    });
    viewer.addHandler('open', function () {
      var item = viewer.world.getItemAt(0);
      var settled = function () {
        // The tiles are drawn by the next frame.
        global.requestAnimationFrame(function () {
          global.requestAnimationFrame(function () {
            var rect = viewer.viewport.viewportToViewerElementRectangle(
              item.imageToViewportRectangle(new global.OpenSeadragon.Rect(0, 0, width, height)));
            var box = viewer.element.getBoundingClientRect();
            state.imageRect = { x: box.left + rect.x, y: box.top + rect.y, w: rect.width, h: rect.height };
            state.ready = true;
          });
        });
      };
      if (item.getFullyLoaded()) settled();
      else item.addOnceHandler('fully-loaded-change', settled);
    });
    return viewer;
  }

  // PanoJS: level 0 is the full resolution; each level up halves it until
  // the larger side fits one tile. Tiles are folder/prefix + level + x + y.
  function createViewer(unused, elementId, folder, prefix, width, height, tileSize) {
    var levels = 0;
    for (var m = Math.max(width, height); m > tileSize; m = Math.floor(m / 2)) levels++;
    var maxLevel = Math.ceil(Math.log2(Math.max(width, height, 1)));
    if (maxLevel < levels) maxLevel = levels;
    var base = encodePath(folder) + '/' + encodeURIComponent(prefix);
    return open(elementId, {
      width: width,
      height: height,
      tileSize: tileSize,
      tileOverlap: 0,
      minLevel: maxLevel - levels,
      maxLevel: maxLevel,
      getTileUrl: function (level, x, y) {
        return base + pad5(maxLevel - level) + '_' + pad5(x) + '_' + pad5(y) + '.jpg';
      }
    }, width, height, tileSize);
  }

  // OpenZoom/Zoomify: tiles "TileGroup<g>/<level>-<x>-<y>.jpg", numbered
  // through the pyramid from the coarsest level, 256 to a group, by the
  // grid of the image halved level by level (remainders dropped), which
  // may have fewer tiles than were written: a last column or row one pixel
  // wide is not in it, and a side halved to nothing has no tiles at all
  // (a picture 100000 x 1 has rows of tiles only at its full resolution).
  // While probing, the image's size is not known yet, so a level whose
  // last column or row is one pixel wide counts one fewer or not, and a
  // tile may lie in one of a few groups.
  function zoomifyUrlsOf(tilesUrl) {
    // The fewest of n tiles the image's grid may count, the last being
    // one pixel wide.
    function fewest(n, last) { return last === 1 ? n - 1 : n; }
    return function (level, x, y, levels) {
      var high = 0, low = 0;
      for (var l = 0; l < level; l++) {
        var info = levels[l];
        high += info.cols * info.rows;
        low += fewest(info.cols, info.lastW) * fewest(info.rows, info.lastH);
      }
      if (y > 0) {
        var here = levels[level];
        high += y * here.cols;
        low += y * fewest(here.cols, here.lastW);
      }
      high += x;
      low += x;
      var urls = [];
      for (var g = Math.floor(high / 256); g >= Math.floor(low / 256); g--)
        urls.push(tilesUrl + 'TileGroup' + g + '/' + level + '-' + x + '-' + y + '.jpg');
      return urls;
    };
  }

  async function zoomifySource(tilesUrl) {
    var width, height, tileSize;
    try {
      if (!isServed()) throw new Error('not served');
      var props = (await fetchXml(tilesUrl + 'ImageProperties.xml')).documentElement;
      width = positiveInt(props.getAttribute('WIDTH'));
      height = positiveInt(props.getAttribute('HEIGHT'));
      tileSize = positiveInt(props.getAttribute('TILESIZE'));
    } catch (descriptorMissing) {
      var levels = await walkLevels(zoomifyUrlsOf(tilesUrl));
      // Level 1 is the first larger than one tile: its first tile is a
      // whole tile on that side. A single level is one tile, as large as
      // the image's larger side.
      tileSize = levels.length > 1 ? Math.max(levels[1].firstW, levels[1].firstH)
                                   : Math.max(levels[0].firstW, levels[0].firstH);
      var size = fullSize(levels, tileSize);
      width = size.width;
      height = size.height;
    }
    return {
      source: { type: 'zoomifytileservice', width: width, height: height, tilesUrl: tilesUrl,
                tileSize: tileSize, fileFormat: 'jpg' },
      width: width, height: height, tileSize: tileSize
    };
  }

  // Deep Zoom: "<level>/<x>_<y>.jpg" under "<name>_files/", level 0 being
  // one pixel and each finer level twice the size.
  async function deepZoomSource(folder, name) {
    var tilesUrl = folder + name + '_files/';
    var width, height, tileSize = 256;
    try {
      if (!isServed()) throw new Error('not served');
      var image = (await fetchXml(folder + name + '.xml')).documentElement;
      var size = image.getElementsByTagNameNS('*', 'Size')[0];
      width = positiveInt(size.getAttribute('Width'));
      height = positiveInt(size.getAttribute('Height'));
      tileSize = positiveInt(image.getAttribute('TileSize'));
    } catch (descriptorMissing) {
      var levels = await walkLevels(function (level, x, y) {
        return [tilesUrl + level + '/' + x + '_' + y + '.jpg'];
      });
      var found = fullSize(levels, tileSize);
      width = found.width;
      height = found.height;
    }
    return {
      source: { Image: { xmlns: 'http://schemas.microsoft.com/deepzoom/2008', Url: tilesUrl,
                         Format: 'jpg', Overlap: '0', TileSize: String(tileSize),
                         Size: { Width: String(width), Height: String(height) } } },
      width: width, height: height, tileSize: tileSize
    };
  }

  function openWhenFound(elementId, find) {
    find().then(function (found) {
      open(elementId, found.source, found.width, found.height, found.tileSize);
    }, function (error) {
      showError(elementId, 'The tiles cannot be shown: ' + error.message);
    });
  }

  global.createViewer = createViewer;
  global.tesselorOpenZoom = function (elementId, tilesUrl) {
    openWhenFound(elementId, function () { return zoomifySource(tilesUrl); });
  };
  global.tesselorDeepZoom = function (elementId, folder, name) {
    openWhenFound(elementId, function () { return deepZoomSource(folder, name); });
  };
})(window);
