// A band: a horizontal strip of the page, its height in millimetres, the elements it holds and
// the handler that runs before each time it prints.
#pragma once

#include "Element.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace norva::reporting {

class Band
{
public:
    using Handler = std::function<void()>;

    explicit Band(double height = 0.0) : m_height(height) { }
    Band(const Band &) = delete;
    Band &operator=(const Band &) = delete;

    // Height in mm (a word-wrapped field may stretch it when it prints). A band of height 0
    // with nothing in it prints nothing, but its handler still runs.
    double height() const { return m_height; }
    void setHeight(double height) { m_height = height; }
    // An invisible band prints nothing; its handler runs first and may change this.
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }

    // Runs before each printing of the band, with the row it prints current. A handler may
    // change elements' texts, read the data, run queries; what it throws ends the generation.
    void setBeforePrint(Handler handler) { m_beforePrint = std::move(handler); }
    const Handler &beforePrint() const { return m_beforePrint; }

    // Adds an element built from `args`; the band owns it and it keeps its address.
    template<class T, class... Args>
    T &add(Args &&...args)
    {
        auto element = std::make_unique<T>(std::forward<Args>(args)...);
        T &ref = *element;
        m_elements.push_back(std::move(element));
        return ref;
    }
    const std::vector<std::unique_ptr<Element>> &elements() const { return m_elements; }

private:
    double m_height;
    bool m_visible = true;
    Handler m_beforePrint;
    std::vector<std::unique_ptr<Element>> m_elements;
};

} // namespace norva::reporting
