#include "database/SelectionPickServices.h"

SelectionPickServices& GetSelectionPickServices()
{
    static SelectionPickServices services;
    return services;
}
