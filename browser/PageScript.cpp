#include "PageScript.h"

namespace {

const char PageScriptText[] = "var jie = document.createStyleSheet();jie.addRule('html','overflow:hidden;');"
                              "jie.addRule('body','overflow:hidden;');";

// The old engine's document.createStyleSheet() and CSSStyleSheet.addRule(), for every document.
const char StyleSheetShimText[] = R"JS((function () {
    if (typeof CSSStyleSheet !== 'undefined' && !CSSStyleSheet.prototype.addRule) {
        CSSStyleSheet.prototype.addRule = function (selector, style, index) {
            var at = (index === undefined || index < 0) ? this.cssRules.length : index;
            this.insertRule(selector + '{' + style + '}', at);
            return -1;
        };
    }
    if (typeof document.createStyleSheet === 'function')
        return;
    document.createStyleSheet = function (href) {
        var node = document.createElement(href ? 'link' : 'style');
        if (href) {
            node.rel = 'stylesheet';
            node.href = href;
        }
        (document.head || document.documentElement).appendChild(node);
        return node.sheet;
    };
})();)JS";

} // namespace

QString PageScriptSource()
{
    return QString::fromLatin1(PageScriptText);
}

QString StyleSheetShimSource()
{
    return QString::fromLatin1(StyleSheetShimText);
}
