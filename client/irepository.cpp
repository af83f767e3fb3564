/*
 * The repository owns signaler and any stored creator and deletes both; a null creator is allowed.
 */
#include "client/irepository.h"

IRepository::IRepository() : signaler(new RepositorySignaler), pointListCreater(nullptr) { }

IRepository::~IRepository()
{
    delete signaler;
    delete pointListCreater;
}
